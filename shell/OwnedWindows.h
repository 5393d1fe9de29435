#pragma once

class QWidget;

// Windows that belong to another window (the edit windows of a list, of a
// profile page or of the main window) go when their owner goes. Before
// that each gets a close of its own, so that a window holding unsaved input
// asks what to do with it: save, drop, or stay open. Every owner window
// closes through here (TaFrm does so for all of its descendants).

// Closes every open window owned by owner, at any depth. False as soon as
// one stays open: the owner must then stay open too.
bool CloseOwnedWindows(QWidget *owner);

// Quitting: the windows of mainWindow, then every other open window of the
// program. False as soon as one stays open: the program goes on.
bool CloseOtherWindows(QWidget *mainWindow);
