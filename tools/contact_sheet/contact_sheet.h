// Contact sheets: the screenshots of a run side by side on one picture, each labelled under it, so a
// person can look over every screen a test saw at a glance.
#pragma once

#include <string>
#include <vector>

namespace tools::contact_sheet {

struct Shot {
  std::string png;    // the screenshot's file
  std::string label;  // drawn under it
};

// Renders the screenshots at half size in a grid of four columns, in their order, with the labels
// drawn in the font under them, into a PNG file (written whole or not at all, so runs that share a
// sheet never leave half of one). False when a screenshot or the font cannot be read or the file
// cannot be written.
bool WriteSheet(const std::vector<Shot>& shots, const std::string& fontFile, const std::string& out);

// The PNG files of a folder labelled by their names, in name order with numbers by value (shot20
// before shot100).
std::vector<Shot> FolderShots(const std::string& folder);

// A test's screenshots in `folder` into the build tree's sheets/<module>.png, in the gothic font.
bool WriteModuleSheet(const std::string& module, const std::string& folder);

// Copies a screenshot into a sheet's folder as <name>.png, written under a name of its own and
// renamed, so that a test drawing the sheet from that folder meanwhile never reads half a picture.
// False when the screenshot cannot be copied.
bool KeepShot(const std::string& shot, const std::string& folder, const std::string& name);

}  // namespace tools::contact_sheet
