#pragma once
// The one place that makes the windows the main window works with (its
// Peers) and connects what they give back to it; start-up and the window
// tests alike use it.

class TMainForm1;

// Makes every peer window as a child of `main`, fills its peer windows and wires
// the dialogs' values and signals to the main window.
void MakePeerWindows(TMainForm1& main);
