#pragma once

#include "convert/run/GifJob.h"

#include <QObject>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QWidget;

namespace lumaroll {

// The one table between a window's controls and the fields of its GIF job:
// each control is bound to one field, both ways. A user's change reaches
// the job (FromControls, then changed is called); a job's values reach the
// controls (ToControls) without calling changed.
class TJobBindings : public QObject {
public:
    // How a field reads and writes as the control's integer (a spin box's
    // value, a check box's 0 or 1, a list's index).
    using Get = std::function<int(const TGifJob&)>;
    using Set = std::function<void(TGifJob&, int)>;

    explicit TJobBindings(std::function<void()> changed, QObject* parent = nullptr);

    void Bind(QSpinBox* control, Get get, Set set);
    void Bind(QCheckBox* control, Get get, Set set);
    void Bind(QComboBox* control, Get get, Set set);

    // Every bound field from its control.
    void FromControls(TGifJob& job) const;
    // Every bound control from its field.
    void ToControls(const TGifJob& job);

private:
    struct Binding {
        QWidget* control;
        std::function<int()> read;
        std::function<void(int)> write;
        Get get;
        Set set;
    };
    void changedByUser();

    std::function<void()> changed_;
    std::vector<Binding> bindings_;
    bool writing_ = false;
};

} // namespace lumaroll
