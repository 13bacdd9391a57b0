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

// Runs action, which is expected to open a modal dialog of type Dialog, and lets answer work it
// (the dialog is rejected afterwards if answer left it open). True when such a dialog opened. The
// timer belongs to this call, so when no dialog opens it cannot fire later into the caller's
// variables.
template <class Dialog>
bool AnswerModal(const std::function<void(Dialog&)>& answer, const std::function<void()>& action) {
    bool seen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        answer(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    timer.start(0);
    action();
    QApplication::processEvents();
    return seen;
}

// Runs action, which is expected to open a modal message box; returns the box's text (empty
// when none opened) after closing it.
inline QString MessageBoxText(const std::function<void()>& action) {
    QString text;
    const bool seen = AnswerModal<QMessageBox>(
        [&](QMessageBox& box) {
            text = box.text();
            box.accept();
        },
        action);
    EXPECT_TRUE(seen) << "no message box opened";
    return text;
}

}  // namespace quillon::test
