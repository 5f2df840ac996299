#pragma once

#include <QString>
#include <QStringList>

// The freedesktop base folders, read from the environment each time (so
// that tests can point them at temporary folders). A variable that is
// empty or holds a relative path counts as unset.
namespace xdg {

// $XDG_CONFIG_HOME, default ~/.config.
QString configHome();
// $XDG_DATA_HOME, default ~/.local/share.
QString dataHome();
// $XDG_CONFIG_DIRS, default /etc/xdg.
QStringList configDirs();
// $XDG_DATA_DIRS, default /usr/local/share and /usr/share.
QStringList dataDirs();

} // namespace xdg
