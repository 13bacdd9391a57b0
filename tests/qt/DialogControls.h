#pragma once
// Finding a dialog's controls by their names, and answering the message boxes it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

namespace quillon::test {

// The named control; fails the test (and returns null) when the dialog has none of that type.
template <class Control>
Control* Find(QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(name);
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

inline QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Runs action, which is expected to open a modal message box; returns the box's text (empty
// when none opened) after closing it.
inline QString MessageBoxText(const std::function<void()>& action) {
    QString text;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        text = box->text();
        box->accept();
    });
    action();
    // Without a box the timer is still pending; it must not fire once text and seen are gone.
    QApplication::processEvents();
    EXPECT_TRUE(seen) << "no message box opened";
    return text;
}

}  // namespace quillon::test
