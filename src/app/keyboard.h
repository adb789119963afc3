#pragma once
#include <QStringList>

class QComboBox;
class QWidget;

// A fixed-layout window worked from the keyboard: Tab in reading order (see taborder.h) and out
// of multi-line boxes, Return and Enter on buttons, lists that open with all their entries, and
// the focus first in `startFocus` (nullptr: the first control of the order).
void SetUpKeyboard(QWidget *window, const QStringList &reading, const char *startFocus = nullptr);

// The arrow keys and the mouse wheel step a list to the next entry it can rest on: an entry that
// the list's rule moves away from at once (43000 in a baud list) is passed over in the direction
// of travel, instead of throwing the choice back.
void StepOverRefusedEntries(QComboBox *list);
