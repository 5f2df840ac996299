#pragma once

// The saved value lists of a cube's dimensions, as files and tools need them.

class TMemTable;
class TUniCube;

// Rewrites the SavedValues and SavedFilters texts of every dimension whose
// source column holds dates or date/times in the form the build writes
// (d/M/yyyy, see tablevalues::stampText). Older files wrote them in the
// locale's short format, with two-digit years; read by the two-digit rule,
// they match the build's texts again. A text that reads as no date stays.
void normalizeSavedDateTexts(TUniCube &cube, const TMemTable &source);

// Fills the SavedValues of every dimension that has none from the source's
// rows, as a full build with that dimension shown would collect them:
// sorted when the dimension has no SortBy; with one, in the order of the
// partner's values, the first of equal texts kept. Filters stay as they are.
// The cube's other settings are not touched. Throws what a build throws.
void fillMissingSavedValues(TUniCube &cube, TMemTable &source);
