#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Archives built at test time with the real tools, in a folder the test owns.
namespace ArchiveFixtures {

// Runs a tool with the C.UTF-8 locale (or plain "C" when `legacyLocale`) in `cwd`;
// fails the current test when it does not exit 0.
void tool(const QStringList& args, const QString& cwd, bool legacyLocale = false);

// photos.zip: the folder photos (a.jpg, sub/b.jpg, ._a.jpg, .DS_Store) and __MACOSX.
QString photosZip(const QString& dir);
// a.zip: two top-level files, one.txt and two.txt.
QString twoFileZip(const QString& dir);
// b.tar.gz: b1.txt, b2.txt and the folder c with c.txt.
QString tarGz(const QString& dir);
// notes.txt.gz: a lone compressed file holding `text`.
QString lonelyGz(const QString& dir, const QByteArray& text);
// enc.zip: secret.txt and other.txt, zipped with `password`.
QString encryptedZip(const QString& dir, const QString& password);
// cp936.zip: "中文.txt" with its name in code page 936 and no UTF-8 flag, as
// Windows writes them.
QString legacyNamesZip(const QString& dir);
// utf8.zip: "中文/文件.txt" with UTF-8-flagged names.
QString utf8NamesZip(const QString& dir);
// many.zip: `count` files at the top level.
QString manyEntriesZip(const QString& dir, int count);
// evil.tar: ok.txt, "../evil", "/abs.txt", a link "link" to `outside` and "link/through".
QString hostileTar(const QString& dir, const QString& outside);
// special.tar: ok.txt beside a character device, a block device and `fifos`
// FIFOs, the first named "pipe\x1b" (an escape character in its name).
QString specialEntriesTar(const QString& dir, int fifos);
// A .tar.gz of small.txt and then big.bin (`bigBytes` of noise), cut off in the
// middle of big.bin, named `name`.
QString cutTarGz(const QString& dir, const QString& name, int bigBytes);

// The entry names a ZIP or tar holds, as bsdtar lists them.
QStringList entries(const QString& archive);
// Everything below a folder, as relative paths, sorted; links are listed, not followed.
QStringList tree(const QString& folder);

} // namespace ArchiveFixtures
