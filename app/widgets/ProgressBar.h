#pragma once

#include <QProgressBar>
#include <cstdint>

namespace lumaroll {

// A progress bar without text that counts in 64 bits: a total beyond the
// bar's 32-bit range is scaled down, not cut to its low bits.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    ProgressBar(QWidget* parent, const QString& name);

    void SetTotal(std::int64_t total);
    void SetPosition(std::int64_t position);
    std::int64_t Total() const { return total_; }
    std::int64_t Position() const { return position_; }

private:
    void apply();

    std::int64_t total_ = 100;
    std::int64_t position_ = 0;
};

} // namespace lumaroll
