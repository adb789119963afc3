#pragma once
#include <QStringList>

class QWidget;

// Tab moves through a fixed-layout window as a reader goes through it: block by block in the
// given order (a frame, or a control standing on the window itself), and inside a frame row by
// row, left to right. Controls the order does not name follow by their place on the window.
void SetReadingOrder(QWidget *window, const QStringList &blocks);

// The main window reads as its header (port panel, station, the buttons beside them), then its
// three columns left to right, each top to bottom, then the monitor.
QStringList MainWindowReading();

// The widgets that take the focus by Tab in the window's reading order (for tests and checks).
QList<QWidget *> ReadingChain(QWidget *window, const QStringList &blocks);
