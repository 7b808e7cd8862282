#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// An administrator script that acts only on bytes it holds. What the application
// hands to root travels inside the script (a base64 here-document), which root
// decodes into a folder it made itself (private, removed when the shell ends) and
// checks by its SHA-256 before using it. A file root must read from a place the
// user can reach is copied into that folder without following a link, and only
// the copy is checked and used. The steps are joined with "&&", so the script stops
// at the first one that fails; its failure text is what that step printed on
// standard error.
class AdminScript {
public:
    // Appends one step.
    AdminScript& step(const QString& step);

    // Makes root's own folder, where own() paths lie (carry and copyIn make it too).
    AdminScript& ownFolder();

    // Decodes `bytes` into own(name) and checks them.
    AdminScript& carry(const QString& name, const QByteArray& bytes);

    // Copies the regular file `source` into own(name) and checks that the copy is a
    // regular file; with a digest (hexadecimal SHA-256) the copy must have it, or the
    // step fails with `mismatch`.
    AdminScript& copyIn(const QString& name, const QString& source, const QByteArray& sha256 = {},
                        const QString& mismatch = {});

    // The whole script: the steps, then the carried documents.
    QString text() const;

    // The path of `name` (a plain file name) in root's own folder, as one shell word.
    static QString own(const QString& name);

    // A step that succeeds when the shell test `test` does and otherwise fails with
    // `message` on standard error.
    static QString require(const QString& test, const QString& message);

    // A step that checks the SHA-256 of the file at `path` (a shell word).
    static QString digestIs(const QString& path, const QByteArray& sha256, const QString& message);

private:
    QStringList m_steps;
    QStringList m_documents;
    bool m_own = false;
};
