#pragma once

class TMemTable;
class TUniCube;

// Rewrites the SavedValues and SavedFilters texts of every dimension whose
// source column holds dates or date/times in the form the build writes
// (d/M/yyyy, see tablevalues::stampText). Older files wrote them in the
// locale's short format, with two-digit years; read by the two-digit rule,
// they match the build's texts again. A text that reads as no date stays.
void normalizeSavedDateTexts(TUniCube &cube, const TMemTable &source);
