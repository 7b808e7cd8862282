#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stand-in for the system's database of applications: which bundle carries a
// bundle identifier. It knows the installed applications (the bundles in
// "/Applications" and "~/Applications", one plain folder level deep, as the
// system finds them) and the bundles registered by path through our `lsregister`,
// which keeps them one path a line in registrationsFile(), where a user can see
// them. Identifiers come from each bundle's Contents/Info.plist, read again only
// when that file changed. Any thread.
namespace LaunchServices {

// The installed application bundles: "/Applications" then "~/Applications", each
// listed without hidden entries, a plain folder (neither a package nor a link)
// contributing the bundles directly inside it where it is met. Not sorted, not
// de-duplicated; a folder that cannot be listed contributes nothing.
QStringList installedApplications();

// Where the application with this bundle identifier is (compared without regard
// to case, as the system does): the first installed application that carries it,
// else the most recently registered bundle that still exists; absent when none.
std::optional<QString> urlForApplication(const QString& bundleIdentifier);

// The registered bundles, oldest first.
QStringList registeredBundles();
QString registrationsFile();

// Registers a bundle folder by its absolute path (again: it moves to the end), or
// forgets it. False when the path is not an absolute folder path or the list could
// not be written.
bool registerBundle(const QString& path);
bool unregisterBundle(const QString& path);

// The registration tool's command line: "-f PATH" registers, "-u PATH" forgets.
// Returns the exit status; a refusal puts its reason in *error.
int lsregister(const QStringList& args, QString* error);

// Replaces the lookup for the rest of the process (tests; FakeLaunchServices.h);
// an empty function restores the real one.
void setLookup(std::function<std::optional<QString>(const QString& bundleIdentifier)> lookup);

} // namespace LaunchServices
