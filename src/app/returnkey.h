#pragma once

class QWidget;

// Return and Enter press the focused button of the window, as Space does (a window that is no
// dialog has no default button to take them). Held down, they press it once.
void PressButtonsOnReturn(QWidget *window);
