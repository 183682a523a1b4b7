#pragma once
// Runs `run`, which opens a modal dialog, and closes the dialog through
// `close` as soon as it is shown.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

template <typename Dialog>
void WithDialog(Dialog& dialog, std::function<void(Dialog&)> close, std::function<void()> run) {
  bool shown = false;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialog.isVisible() || shown) return;
    shown = true;
    close(dialog);
  });
  poll.start();
  run();
  poll.stop();
  EXPECT_TRUE(shown) << "the dialog was not shown";
}

// The same for a modal box that the code under test creates itself: `close`
// gets the application's active modal widget once one is shown.
inline void WithModalBox(std::function<void(QWidget&)> close, std::function<void()> run) {
  bool shown = false;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || shown) return;
    shown = true;
    close(*modal);
  });
  poll.start();
  run();
  poll.stop();
  EXPECT_TRUE(shown) << "no modal box was shown";
}
