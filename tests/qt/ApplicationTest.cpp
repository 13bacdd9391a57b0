// An exception thrown by a slot or an event handler that has no guard of its own reaches the
// error handler through the application object, and the program goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ExceptionReporter.h"

namespace quillon::test {
namespace {

class ThrowingKeys : public QWidget {
  protected:
    void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("key failed"); }
};

TEST(Application, ExceptionsFromSlotsAndEventHandlersAreReported) {
    std::vector<std::string> reported;
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        reported.push_back(where + ": " + ExceptionText(error));
    });
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw std::runtime_error("click failed"); });
    button.resize(80, 30);
    const QPointF centre(40, 15);
    QMouseEvent down(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&button, &down);
    QApplication::sendEvent(&button, &up);
    ThrowingKeys widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&widget, &press);
    SetExceptionReporter(nullptr);
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Qt event: click failed", "Qt event: key failed"}));
}

}  // namespace
}  // namespace quillon::test
