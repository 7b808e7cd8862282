#include "TrashOpener.h"

#include "Localization.h"
#include "Trash.h"

namespace TrashOpener {

void open(const QDBusConnection& bus, FolderOpener fallback)
{
    FileActions::askFileManager(bus, QStringLiteral("ShowFolders"), {QStringLiteral("trash:///")},
                                [fallback = std::move(fallback)] {
                                    // Opening an empty Trash shows an empty folder, as the file manager would.
                                    Trash::makeHomeTrash();
                                    const QString files = Trash::homeTrash() + QStringLiteral("/files");
                                    if (fallback)
                                        fallback(files);
                                    else
                                        FileActions::openWithDesktop(files, L("无法打开废纸篓"), files);
                                });
}

} // namespace TrashOpener
