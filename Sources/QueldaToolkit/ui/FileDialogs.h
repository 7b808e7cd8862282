#pragma once

// Qt's own file dialog, wherever a page opens one, speaks the interface language:
// its texts through Qt's catalogue and ours (Localization::installQtTranslations),
// and its modification dates through DateText, where Qt would write them in the
// process's locale. Installed once on the application.
namespace FileDialogs {

void followInterfaceLanguage();

} // namespace FileDialogs
