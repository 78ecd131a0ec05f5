#pragma once

#include "app/main/FrmLumaroll.h"

#include <QTest>

namespace lumaroll::test {

// Save as the user clicks it; the save runs in the background, so the test
// waits, with the window's events going on, until it has ended.
inline bool saveAndWait(TFrmLumaroll& window, int timeoutMs = 120000) {
    window.BtnSaveClick();
    return QTest::qWaitFor([&window] { return !window.Converting(); }, timeoutMs);
}

} // namespace lumaroll::test
