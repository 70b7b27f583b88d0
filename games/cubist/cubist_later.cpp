// The two-console lobby at its least: the HOST / SEARCH menu is left at once.
#include "games/cubist/cubist_title.h"

int title_host_search_menu() { return 2; }
