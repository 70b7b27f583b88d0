// The dice puzzle's picture sheets: a sheet of one kind (0 to 17, sheet_tables.h) loads its
// pictures into the texture registry and draws from the kind's cell table. Kinds 0 to 2 are the
// common sheets, loaded for the whole run; each mode loads its own two when it is entered.
#pragma once

struct vlibPictureSheet;

// Common picture sheets 0 to 2 (kinds 0 to 2).
extern vlibPictureSheet* commonSheets[3];

// The sheet of a kind, or null for a kind outside 0 to 17. A picture that fails to load keeps
// texture index -1, so its cells draw nothing.
vlibPictureSheet* SheetLoad(int kind);
// Releases the textures of the kind's pictures and the record (a null record only the textures).
void SheetFree(vlibPictureSheet* sheet, int kind);

void CommonSheetsLoad();
void CommonSheetsFree();
// The current mode's two sheets into its record, with their kinds beside them.
void ModeSheetsLoad();
void ModeSheetsFree();
