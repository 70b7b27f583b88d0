// The story's scenes that the menu system plays between its states, each with the loads the menu
// system makes around it: the transformation prologue after the first battle was won, a hero's
// return to form after its five stages (all five heroes gathering once every first-set hero has
// cleared them), and an area's clear scene after a second-set hero's last stage (the last area's
// when every area is clear). The menu system calls them through gStoryScenes, which tests of the
// menu's roads replace.
#pragma once

class kra_menu;

struct StoryScenes {
  void (*prologue)(kra_menu& menu);
  void (*transform)(kra_menu& menu, int hero, int all);
  void (*clear)(kra_menu& menu, int hero, int final);
};
extern StoryScenes gStoryScenes;
