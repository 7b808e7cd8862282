/*
 * Turns configuration text into a flat table of lower-case option names and their values. A file
 * is split into tokens, then walked once with a stack of open scopes, whose names are joined with
 * "::" in front of the option's own. Reading passes the same table through the files one after
 * another, so the file order decides which value stays. Values are kept as text and take a Boolean
 * meaning when isTrue() is asked.
 */
#include "AptConfig.h"

#include "Packages.h"
#include "Roots.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace AptConfig {

namespace {

constexpr int maxFiles = 1000;
// Deeper nesting ends the parse of that file; the options stored up to there stay in the table.
constexpr int maxDepth = 64;

// The tokens of the configuration language: words, quoted values and the three
// marks "{", "}" and ";". Comments ("//", "/* */", and "#" outside a quoted value,
// as APT reads it) are dropped; the directives "#clear" and "#include" are words.
struct Token {
    enum class Kind { word, quoted, open, close, end } kind;
    QString text;
};

QList<Token> tokenize(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto directive = [&text](qsizetype at) {
        for (const QLatin1String name : {QLatin1String("#clear"), QLatin1String("#include")})
            if (QStringView(text).mid(at).startsWith(name))
                return true;
        return false;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if ((c == u'#' && !directive(i)) || text.mid(i, 2) == u"//") {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (text.mid(i, 2) == u"/*") {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment swallows the rest of the text.
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'{' || c == u'}' || c == u';') {
            tokens.append({c == u'{' ? Token::Kind::open : c == u'}' ? Token::Kind::close : Token::Kind::end, {}});
            ++i;
            continue;
        }
        if (c == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            // An unclosed quote runs to the end of the text; i then becomes n + 1, which ends the
            // loop.
            const qsizetype end = close < 0 ? n : close;
            tokens.append({Token::Kind::quoted, text.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // The first character is taken without a test, so the loop moves on whatever that
        // character is.
        const qsizetype start = i++;
        while (i < n && !text[i].isSpace() && text[i] != u'{' && text[i] != u'}' && text[i] != u';' && text[i] != u'"'
               && !(text[i] == u'#' && !directive(i)))
            ++i;
        tokens.append({Token::Kind::word, text.mid(start, i - start)});
    }
    return tokens;
}

// The files APT reads, in its order.
QStringList files()
{
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    const QString parts = Roots::system(QStringLiteral("/etc/apt/apt.conf.d"));
    QStringList list;
    // The cap counts directory entries before the name filter; apt.conf is added on top of it.
    QStringList names = QDir(parts).entryList(QDir::Files, QDir::Name);
    if (names.size() > maxFiles)
        names.resize(maxFiles);
    for (const QString& name : std::as_const(names)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        // "10proxy" and "10proxy.conf" pass; "10proxy.conf.bak" does not, as the part after its
        // last dot is "bak".
        if (validName.match(name).hasMatch() && (dot < 0 || name.mid(dot + 1) == u"conf"))
            list.append(parts + u'/' + name);
    }
    list.append(Roots::system(QStringLiteral("/etc/apt/apt.conf")));
    return list;
}

} // namespace

// For example, APT { Periodic { Enable "1"; }; }; pushes "apt" and "periodic" and stores
// "apt::periodic::enable" = "1". A scope opened as "APT::Periodic {" is one stack entry, so a
// single "}" closes it.
void parse(const QByteArray& text, Options* options)
{
    const QList<Token> tokens = tokenize(text);
    QStringList scopes;
    qsizetype i = 0;
    // Past the last token this answers as for ";", so looking one ahead in a file that breaks off
    // needs no bounds check.
    const auto kindAt = [&](qsizetype k) { return k < tokens.size() ? tokens[k].kind : Token::Kind::end; };
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::close) {
            if (!scopes.isEmpty())
                scopes.removeLast();
            ++i;
            continue;
        }
        if (t.kind != Token::Kind::word) {
            // A value without a name (a list item) or a stray mark: nothing to keep.
            ++i;
            continue;
        }
        if (t.text == u"#clear" || t.text == u"#include") {
            // "#clear name;" forgets the option and everything under it; APT takes
            // directives only outside any scope. An included file is not followed.
            const bool named = kindAt(i + 1) == Token::Kind::word || kindAt(i + 1) == Token::Kind::quoted;
            if (t.text == u"#clear" && named && scopes.isEmpty()) {
                const QString cleared = tokens[i + 1].text.toLower();
                // The "::" in the prefix test keeps "#clear apt::get" from also forgetting an
                // option named "apt::getter".
                options->removeIf([&cleared](const Options::iterator& it) {
                    return it.key() == cleared || it.key().startsWith(cleared + QStringLiteral("::"));
                });
            }
            // The argument is skipped even when the directive has no effect, or it would be taken
            // for an option's name.
            i += named ? 2 : 1;
            continue;
        }
        const QString name = (scopes.isEmpty() ? QString() : scopes.join(QStringLiteral("::")) + QStringLiteral("::"))
            + t.text.toLower();
        if (kindAt(i + 1) == Token::Kind::open) {
            if (scopes.size() < maxDepth)
                scopes.append(t.text.toLower());
            else
                return;
            i += 2;
            continue;
        }
        if (kindAt(i + 1) == Token::Kind::quoted || kindAt(i + 1) == Token::Kind::word) {
            options->insert(name, tokens[i + 1].text);
            i += 2;
            continue;
        }
        // A name with no value and no scope after it sets nothing.
        ++i;
    }
}

Options read()
{
    // A file that cannot be opened reads as empty text and so leaves the table unchanged.
    Options options;
    for (const QString& file : files())
        parse(Packages::readBounded(file), &options);
    return options;
}

bool isTrue(const Options& options, const QString& name)
{
    // An absent option gives an empty string, which is neither a number nor one of the four words,
    // hence false. "0" is false and "-1" is true.
    const QString value = options.value(name.toLower()).trimmed().toLower();
    bool number = false;
    const long long n = value.toLongLong(&number);
    if (number)
        return n != 0;
    return value == u"true" || value == u"yes" || value == u"on" || value == u"enable";
}

} // namespace AptConfig
