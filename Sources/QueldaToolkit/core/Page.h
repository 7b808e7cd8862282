#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The main window's 26 destinations, in their fixed order. Every part of the
// program names a page with this type; its raw value is the Chinese title, which is
// also its localisation key and its stored form (recent pages).
enum class Page {
    home,
    apps,
    junk,
    invalid,
    shots,
    dups,
    dev,
    similar,
    monitor,
    processes,
    devices,
    battery,
    startup,
    security,
    network,
    utilities,
    clipboard,
    launcher,
    archive,
    android,
    iphone,
    appearance,
    feedback,
    hardware,
    disk,
    settings,
};

namespace Pages {

constexpr int count = 26;

// Every page in declaration order (home first, settings last).
const std::array<Page, count>& all();

// The Chinese title, as stored; the same whatever the interface language.
QString rawValue(Page page);
// The title in the interface language.
QString title(Page page);
// The symbol name of the page (mapped to an icon by Symbols).
QString icon(Page page);
// The one-line description, localised.
QString blurb(Page page);
// Extra search words separated by single spaces, never localised; may be empty.
QString keywords(Page page);

// The page whose title is exactly this text; none for anything else.
std::optional<Page> fromRawValue(const QString& text);

// The sidebar's search test: the trimmed, lower-cased query is contained in the
// localised title, the raw title, the localised description or the keywords.
// An empty query matches every page.
bool matches(Page page, const QString& query);

// The pages listed below the groups in the sidebar: feedback, then settings.
QList<Page> otherPages();

// Pages that are never recorded as recently visited.
bool isRecordable(Page page);

} // namespace Pages
