// The main window's image list, by index, for the glyphs of page and row buttons. The main window
// registers its images; until then every index gives an empty icon.
#pragma once

#include <QIcon>
#include <functional>

QIcon ImageListIcon(int index);

// Sets the source of the images (an empty function forgets it).
void SetImageListProvider(std::function<QIcon(int)> provider);
