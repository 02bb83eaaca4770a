/*
 * Reads the language setting and applies settings colours through Form1, doing nothing without it.
 */
#include "DialogHelpers.h"

#include "Colors.h"
#include "Form1.h"

bool dlg::english() { return Form1 && Form1->settings[orb::language] == 0; }

void dlg::applySettingsColours(std::initializer_list<QWidget*> widgets) {
  if (!Form1) return;
  for (QWidget* w : widgets) Form1->applySettingsColours(w);
}
