#include "AdminScript.h"

#include "Admin.h"
#include "Localization.h"

#include <QCryptographicHash>

namespace {

// Shell variable holding root's own folder.
const QString ownVariable = QStringLiteral("QUELDA_OWN");

// A base64 line never holds "_", so no line of a document can end it early.
QString delimiter(qsizetype index)
{
    return QStringLiteral("QUELDA_DATA_") + QString::number(index);
}

} // namespace

AdminScript& AdminScript::step(const QString& step)
{
    m_steps.append(step);
    return *this;
}

AdminScript& AdminScript::ownFolder()
{
    if (m_own)
        return *this;
    m_own = true;
    // mktemp makes the folder with mode 0700 under a name no one else can take;
    // the shell removes it however the script ends.
    m_steps.append(ownVariable + QStringLiteral("=$(mktemp -d) && trap 'rm -rf -- \"$") + ownVariable
                   + QStringLiteral("\"' EXIT"));
    return *this;
}

QString AdminScript::own(const QString& name)
{
    return u'"' + QStringLiteral("$") + ownVariable + QStringLiteral("\"/") + Admin::shellQuote(name);
}

QString AdminScript::require(const QString& test, const QString& message)
{
    return QStringLiteral("{ ") + test + QStringLiteral(" || { echo ") + Admin::shellQuote(message)
        + QStringLiteral(" >&2; false; }; }");
}

QString AdminScript::digestIs(const QString& path, const QByteArray& sha256, const QString& message)
{
    return require(QStringLiteral("test \"$(sha256sum < ") + path + QStringLiteral(")\" = ")
                       + Admin::shellQuote(QString::fromLatin1(sha256) + QStringLiteral("  -")),
                   message);
}

AdminScript& AdminScript::carry(const QString& name, const QByteArray& bytes)
{
    ownFolder();
    const QString end = delimiter(m_documents.size());
    m_steps.append(QStringLiteral("base64 -d > ") + own(name) + QStringLiteral(" <<'") + end + u'\'');
    m_steps.append(digestIs(own(name), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                            L("管理员步骤收到的数据不完整，没有执行")));
    QString document;
    const QByteArray encoded = bytes.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        document += QString::fromLatin1(encoded.mid(at, 76)) + u'\n';
    m_documents.append(document + end);
    return *this;
}

AdminScript& AdminScript::copyIn(const QString& name, const QString& source, const QByteArray& sha256,
                                 const QString& mismatch)
{
    ownFolder();
    const QString from = Admin::shellQuote(source);
    const QString copy = own(name);
    const QString notRegular = L("“{0}”不是普通文件，没有使用", source);
    // The tests before the copy give a clear message; the tests of the copy are
    // what holds, since the original may change between any two steps.
    m_steps.append(require(QStringLiteral("test -f ") + from + QStringLiteral(" && test ! -L ") + from, notRegular));
    m_steps.append(QStringLiteral("cp -P -- ") + from + u' ' + copy);
    m_steps.append(require(QStringLiteral("test -f ") + copy + QStringLiteral(" && test ! -L ") + copy, notRegular));
    if (!sha256.isEmpty())
        m_steps.append(digestIs(copy, sha256, mismatch));
    return *this;
}

QString AdminScript::text() const
{
    QString out = m_steps.join(QStringLiteral(" && "));
    for (const QString& document : m_documents)
        out += u'\n' + document;
    return out;
}
