#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace lumaroll {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made
// the object, so that the window can end its work and save before it quits
// instead of being killed midway. The handler only writes the signal's
// number to a socket pair (async-signal-safe); a notifier reads it in the
// event loop. One object at a time; destroying it restores the defaults.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void Received(int signalNumber);

private:
    void readPending();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lumaroll
