/*
 * Keeps a list of bindings, each pairing a control's integer view (read, write) with a job field's
 * accessors (get, set). FromControls copies each control into its field, and ToControls copies
 * each field into its control. Every bound control's change signal goes to changedByUser, which
 * calls the change callback only outside ToControls, so an update the program makes is not taken
 * for the user's.
 */
#include "app/main/JobBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

namespace lumaroll {

TJobBindings::TJobBindings(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {}

void TJobBindings::Bind(QSpinBox* control, Get get, Set set) {
    bindings_.push_back({control, [control] { return control->value(); },
                         [control](int v) { control->setValue(v); }, std::move(get),
                         std::move(set)});
    connect(control, &QSpinBox::valueChanged, this, &TJobBindings::changedByUser);
}

void TJobBindings::Bind(QCheckBox* control, Get get, Set set) {
    bindings_.push_back({control, [control] { return control->isChecked() ? 1 : 0; },
                         [control](int v) { control->setChecked(v != 0); }, std::move(get),
                         std::move(set)});
    connect(control, &QCheckBox::toggled, this, &TJobBindings::changedByUser);
}

void TJobBindings::Bind(QComboBox* control, Get get, Set set) {
    // An index past the end, such as 5 in a list of 3, selects index 2; an empty list gets -1,
    // which means no selection.
    bindings_.push_back({control, [control] { return control->currentIndex(); },
                         [control](int v) {
                             // A list a language pack made shorter: its last line.
                             control->setCurrentIndex(
                                 v >= 0 && v < control->count() ? v : control->count() - 1);
                         },
                         std::move(get), std::move(set)});
    connect(control, &QComboBox::currentIndexChanged, this, &TJobBindings::changedByUser);
}

void TJobBindings::FromControls(TGifJob& job) const {
    for (const Binding& b : bindings_) {
        b.set(job, b.read());
    }
}

void TJobBindings::ToControls(const TGifJob& job) {
    // Setting a control fires its change signal at once, on this thread; writing_ makes
    // changedByUser ignore those calls.
    writing_ = true;
    for (const Binding& b : bindings_) {
        b.write(b.get(job));
    }
    writing_ = false;
}

void TJobBindings::changedByUser() {
    if (!writing_ && changed_) {
        changed_();
    }
}

} // namespace lumaroll
