#pragma once

#include <QIcon>

// The main toolbar's image list: images 0 to 3 are the interchangeable
// document images, 4 the file button, 5 the saved report's close button,
// 6 the theme button.
inline constexpr int DocumentImageCount = 4;
inline constexpr int FileImage = 4;
inline constexpr int CloseReportImage = 5;
inline constexpr int ThemeImage = 6;

QIcon toolbarImage(int index);
