#include "Card.h"
#include "ClampedLabel.h"
#include "Divider.h"
#include "FileIcon.h"
#include "Fixture.h"
#include "MiddleElidedLabel.h"
#include "Page.h"
#include "PageGroup.h"
#include "PathBytes.h"
#include "PermissionList.h"
#include "ScrollPage.h"
#include "SegmentedPicker.h"
#include "StatTile.h"
#include "Style.h"
#include "Switch.h"
#include "Symbols.h"
#include "SystemAppearance.h"
#include "SystemLook.h"
#include "TextLabel.h"
#include "TileGrid.h"
#include "TintedBox.h"
#include "WrappedText.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(PermissionList, RowsFollowTheStatuses)
{
    Fixture fx;
    Permissions perms(
        {[] { return true; }, [] { return false; }, [] { return false; }, [] { return true; }, [] { return true; }});
    PermissionList list(perms, true);
    using K = Permissions::Kind;
    for (K k : Permissions::allKinds)
        EXPECT_EQ(list.stateText(k), QStringLiteral("用到时询问"));
    list.show();
    EXPECT_EQ(list.stateText(K::fullDisk), QStringLiteral("已开启"));
    EXPECT_EQ(list.stateText(K::accessibility), QStringLiteral("去开启"));
    EXPECT_EQ(list.stateText(K::automation), QStringLiteral("用到时询问"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.stateText(K::notifications) == QStringLiteral("已开启"); }, patienceMs));

    perms.request(K::automation);
    EXPECT_TRUE(list.paneNote().startsWith(QStringLiteral("控制“文件管理器”")));
}

// "去开启" for notifications, with no notification service answering and no settings
// page to open, says that no service answered rather than what notifications are for.
TEST(PermissionList, NotificationsWithoutAServiceSayNoneAnswered)
{
    Fixture fx;
    Permissions perms(
        {[] { return true; }, [] { return true; }, [] { return true; }, [] { return false; }, [] { return true; }});
    PermissionList list(perms, false);
    list.show();
    using K = Permissions::Kind;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list.stateText(K::notifications) == QStringLiteral("去开启"); }, patienceMs));
    perms.request(K::notifications);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.paneNote().isEmpty(); }, patienceMs));
    EXPECT_TRUE(list.paneNote().startsWith(QStringLiteral("通知：没有找到通知服务"))) << list.paneNote().toStdString();
    EXPECT_FALSE(list.paneNote().contains(Permissions::purpose(K::notifications)));
}

// In the dark palette a switch that cannot be flipped does not look like one that can.
TEST(Switch, ADisabledSwitchLooksFadedInTheDarkPalette)
{
    const auto drawn = [](bool enabled) {
        Switch s(QStringLiteral("开关"));
        s.setPalette(SystemLook::darkPalette());
        s.setChecked(true);
        s.setEnabled(enabled);
        s.resize(200, 30);
        QImage image(s.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        s.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage enabled = drawn(true);
    const QImage disabled = drawn(false);
    // The knob sits at the right end of the track, the accent just left of it.
    for (const QPoint at : {QPoint(enabled.width() - 10, 15), QPoint(enabled.width() - 24, 15)}) {
        const QColor a = enabled.pixelColor(at), b = disabled.pixelColor(at);
        EXPECT_GT(std::abs(a.lightness() - b.lightness()), 40) << at.x();
    }
}

TEST(Symbols, EveryPageAndGroupSymbolHasAnIcon)
{
    QStringList symbols;
    for (Page p : Pages::all())
        symbols.append(Pages::icon(p));
    for (const PageGroup& g : PageGroup::all())
        symbols.append(g.icon);
    for (const QString& s : symbols) {
        EXPECT_TRUE(Symbols::isKnown(s)) << s.toStdString();
        EXPECT_FALSE(Symbols::icon(s).isNull()) << s.toStdString();
    }
    EXPECT_FALSE(Symbols::isKnown(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

namespace {

// How many pixels of the picture are not wholly transparent.
int inkedPixels(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

} // namespace

// A minimal installation has the hicolor theme and nothing else, and a desktop's
// theme may lack any name: no symbol the pages draw, no application without an icon
// and no file's type may then come out blank.
TEST(Symbols, NoneIsBlankUnderAThemeWithoutTheirNames)
{
    Fixture fx;
    const QString icons = fx.base() + QStringLiteral("/icons");
    Fixture::write(icons + QStringLiteral("/hicolor/index.theme"),
                   "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
    Fixture::write(fx.inHome(QStringLiteral("file.txt")), "text");
    // The program's one-time set-up of the theme runs first, so the test's theme
    // is the one in force.
    Symbols::appIcon(QString());
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
    });
    QIcon::setThemeSearchPaths({icons});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("user-home-symbolic")).isNull());

    QStringList symbols = Symbols::names();
    symbols.append(QStringLiteral("no.such.symbol"));
    ASSERT_GT(symbols.size(), 100);
    for (const QString& s : symbols) {
        EXPECT_GT(inkedPixels(Symbols::pixmap(s, 16, Qt::black)), 12) << s.toStdString();
        EXPECT_GT(inkedPixels(Symbols::icon(s).pixmap(24, 24)), 20) << s.toStdString();
    }
    EXPECT_GT(inkedPixels(Symbols::appIcon(QStringLiteral("no-such-application")).pixmap(32, 32)), 20);
    EXPECT_GT(inkedPixels(Symbols::appIcon(QString()).pixmap(32, 32)), 20);
    EXPECT_GT(inkedPixels(FileIcon::of(fx.home()).pixmap(32, 32)), 20);
    EXPECT_GT(inkedPixels(FileIcon::of(fx.inHome(QStringLiteral("file.txt"))).pixmap(32, 32)), 20);
}

// A folder whose name is not UTF-8 (GBK, as Windows disks leave them) shows as the
// folder it is, as one of a valid name does, and not as a file.
TEST(FileIcon, NamesThatAreNotUtf8ShowTheirKind)
{
    Fixture fx;
    const QString plain = Fixture::mkdir(fx.inHome("plain"));
    const QString gbk = Fixture::mkdir(fx.inHome(PathBytes::decode("\xca\xd3\xc6\xb5")));
    const QString file = Fixture::write(fx.inHome("file.txt"), "x");
    EXPECT_EQ(FileIcon::of(gbk).cacheKey(), FileIcon::of(plain).cacheKey());
    EXPECT_NE(FileIcon::of(gbk).cacheKey(), FileIcon::of(file).cacheKey());
}

// A path of a Latin-1 or GBK name shows its stray bytes escaped, never as the
// replacement glyph that makes it look like another file; the text kept is the path.
TEST(MiddleElidedLabel, NamesThatAreNotUtf8ShowTheirBytes)
{
    MiddleElidedLabel label;
    const QString path = PathBytes::decode("/tmp/\xd1\xb9\xcb\xf5.zip");
    label.setFullText(path);
    label.resize(label.sizeHint().width() + 10, 20);
    EXPECT_EQ(label.text(), QString::fromUtf8("/tmp/\xd1\xb9\\xCB\\xF5.zip"));
    EXPECT_EQ(label.fullText(), path);
}

TEST(TileGrid, TilesOfAFixedHeightGetTheirRowsInsideACard)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* card = new Card("卡片");
    auto* grid = new TileGrid(220, 10);
    for (int i = 0; i < 6; ++i) {
        auto* tile = new QPushButton(QString::number(i));
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addTile(tile);
    }
    card->addContent(grid);
    layout->addWidget(card);
    layout->addStretch(1);
    page.resize(800, 600);
    page.show();
    QTest::qWait(0);
    // Three columns fit the width, so two rows with 10 between them.
    const int row = grid->tiles().front()->sizeHint().height();
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(grid->height(), 2 * row + 10);
    for (const QWidget* tile : grid->tiles())
        EXPECT_EQ(tile->height(), row);
}

TEST(SystemLook, WindowsFollowTheAppearanceAndFadedTextKeepsItsRole)
{
    Fixture fx;
    const QPalette light = QApplication::palette();
    std::unique_ptr<QLabel> secondary(Style::label("次要", Style::Text::body, nullptr, true));
    std::unique_ptr<QLabel> warning(Style::label("警告", Style::Text::body));
    Style::setTextColor(warning.get(), Style::tint(Style::Tint::orange));
    SegmentedPicker picker(QString(), {{"一", 1}, {"二", 2}}, 200);
    picker.setValue(1);
    picker.resize(200, 30);
    // The lightness of the unchosen segment's face, away from its text.
    const auto face = [&] {
        QWidget* unchosen = picker.findChild<QWidget*>(QStringLiteral("segment1"));
        const QImage image = unchosen->grab().toImage();
        return qGray(image.pixel(4, image.height() / 2));
    };
    EXPECT_GT(face(), 128);
    // The lightness of a symbol's most opaque pixel: a symbol made under one palette
    // is drawn in the text colour of whichever is in force.
    const QIcon symbol = Symbols::icon(QStringLiteral("arrow.clockwise"));
    const auto ink = [&] {
        const QImage image = symbol.pixmap(32, 32).toImage();
        QRgb most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(most))
                    most = image.pixel(x, y);
        return qGray(most);
    };
    EXPECT_LT(ink(), 128);
    // How far the frame of a text field stands out from the field, at its left edge.
    QLineEdit field;
    field.resize(120, 26);
    const auto frame = [&] {
        const QImage image = field.grab().toImage();
        const int y = image.height() / 2, inside = qGray(image.pixel(image.width() / 2, y));
        int most = 0;
        for (int x = 0; x < 3; ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - inside));
        return most;
    };
    SystemLook::follow();

    // The application's palette changes at once; each widget takes it when the
    // change's posted events reach it, which the checks wait for.
    const auto widgetsShow = [&](const QPalette& palette) {
        const QColor button = palette.color(QPalette::Button);
        return QApplication::palette().color(QPalette::Window) == palette.color(QPalette::Window)
            && picker.findChild<QWidget*>(QStringLiteral("segment1"))->palette().color(QPalette::Button) == button
            && field.palette().color(QPalette::Button) == button;
    };
    SystemAppearance::setDark(true);
    const QColor darkText = SystemLook::darkPalette().color(QPalette::WindowText);
    ASSERT_TRUE(waitFor([&] { return widgetsShow(SystemLook::darkPalette()); }));
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText).rgb(), darkText.rgb());
    EXPECT_NEAR(secondary->palette().color(QPalette::WindowText).alphaF(), 0.55, 0.01);
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), Style::tint(Style::Tint::orange));
    EXPECT_LT(face(), 128);
    EXPECT_GT(ink(), 128);
    EXPECT_GT(frame(), 40);

    SystemAppearance::setDark(false);
    ASSERT_TRUE(waitFor([&] { return widgetsShow(light); }));
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText).rgb(), light.color(QPalette::WindowText).rgb());
    EXPECT_GT(face(), 128);
    EXPECT_LT(ink(), 128);
}

namespace {

// One line painted by WrappedText::drawLine in a rectangle exactly one line high,
// as the rows of the cleaning lists paint names and paths.
QImage paintedLine(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    QImage image(300, fm.height() + 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    WrappedText::drawLine(&painter, QRect(5, 5, 290, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

// The columns that hold ink.
int inkWidth(const QImage& image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

} // namespace

// Names and paths show every character: an underscore is not cut off below the
// line (fonts whose underscore reaches below their descent, as monospaced ones
// often do, included), and "&" is a character, not a shortcut marker.
TEST(WrappedText, OneLineShowsUnderscoresAndAmpersands)
{
    // DejaVu Sans Mono at these sizes draws its underscore a pixel below the line.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    std::vector<QFont> fonts{Style::font(Style::Text::caption), Style::font(Style::Text::body)};
    for (int px : {10, 14}) {
        mono.setPixelSize(px);
        fonts.push_back(mono);
    }
    for (const QFont& font : fonts) {
        SCOPED_TRACE(QFontInfo(font).family().toStdString() + " " + std::to_string(font.pixelSize()));
        EXPECT_NE(paintedLine("IMG_0001.jpg", font), paintedLine("IMG 0001.jpg", font));
        EXPECT_NE(paintedLine("~/.npm/_cacache", font), paintedLine("~/.npm/ cacache", font));
        const int ampersand = QFontMetrics(font).horizontalAdvance(u'&');
        EXPECT_GT(inkWidth(paintedLine("Simon & Garfunkel", font)),
                  inkWidth(paintedLine("Simon  Garfunkel", font)) + ampersand / 2);
    }
}

// Longer translations wrap between words inside the kit's switches and figure
// tiles, which grow for them, instead of being cut or elided.
TEST(Kit, LongerTranslationsWrapAndGrowTheWidget)
{
    const QString title = QStringLiteral("No Window Shadow in Screenshots");
    Switch toggle(title);
    const int wide = toggle.sizeHint().width();
    EXPECT_EQ(toggle.lines(wide), QStringList{title});
    const int narrow = wide - 80;
    const QStringList lines = toggle.lines(narrow);
    ASSERT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_TRUE(title.split(u' ').contains(line.trimmed().section(u' ', -1))) << line.toStdString();
    EXPECT_EQ(lines.join(QString()).simplified().remove(u' '), QString(title).remove(u' '));
    EXPECT_GT(toggle.heightForWidth(narrow), toggle.heightForWidth(wide));

    const QString detail = QStringLiteral("4.77 GB of 23.54 GB used · pressure Normal");
    StatTile tile(QStringLiteral("Memory"), QStringLiteral("20%"), detail, Qt::black);
    tile.resize(200, tile.heightForWidth(200));
    tile.layout()->activate();
    const auto* shown = tile.findChild<ClampedLabel*>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->visibleLines(shown->width()).join(u' ').simplified(), detail);
}

// Text widgets remember what they measured; a change of the text, the font or the
// label's settings measures again, so no height or line is left from before.
TEST(Kit, RememberedMeasuresFollowEveryChange)
{
    const QString longer = QStringLiteral("A much longer text that wraps onto several lines at this width");
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> changes = {
        {"text", [&](QLabel& l) { l.setText(longer); }},
        {"font", [](QLabel& l) { l.setFont(QFont(l.font().family(), 30)); }},
        {"wrap", [](QLabel& l) { l.setWordWrap(false); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(0, 20, 0, 20); }},
        {"indent", [](QLabel& l) { l.setIndent(60); }},
        {"minimum width", [](QLabel& l) { l.setMinimumWidth(400); }},
    };
    for (const auto& [what, change] : changes) {
        TextLabel remembering(QStringLiteral("Some words to wrap here"));
        QLabel plain(remembering.text());
        for (QLabel* l : {static_cast<QLabel*>(&remembering), &plain})
            l->setWordWrap(true);
        EXPECT_EQ(remembering.heightForWidth(120), plain.heightForWidth(120)) << what;
        change(remembering);
        change(plain);
        EXPECT_EQ(remembering.heightForWidth(120), plain.heightForWidth(120)) << what;
        EXPECT_EQ(remembering.heightForWidth(90), plain.heightForWidth(90)) << what;
    }

    ClampedLabel clamped(QStringLiteral("One two"), 3);
    EXPECT_EQ(clamped.visibleLines(300), QStringList{QStringLiteral("One two")});
    clamped.setText(longer);
    EXPECT_GT(clamped.visibleLines(300).size(), 1);
    Switch toggle(QStringLiteral("Short words"));
    const QFont font = toggle.font();
    const int width = toggle.sizeHint().width();
    EXPECT_EQ(toggle.lines(width).size(), 1);
    toggle.setFont(QFont(font.family(), 30));
    EXPECT_GT(toggle.lines(width).size(), 1);
    toggle.setFont(font);
    EXPECT_EQ(toggle.lines(width).size(), 1);
    toggle.setText(longer);
    EXPECT_GT(toggle.lines(width).size(), 1);
}

// Qt's raster engine shares out a translucent fill of many rows over Qt's thread
// pool and waits for it. A page of the kit (cards, tall tints, dividers, segments,
// a scroll bar) paints without it: with every thread of that pool held, the paint
// still ends, before a watchdog lets the threads go.
TEST(Kit, PaintsWithoutWaitingOnQtsThreadPool)
{
    Fixture fx;
    SystemLook::follow();
    QWidget page;
    const ScrollPage scroll = ScrollPage::install(&page, 20, 14);
    for (int i = 0; i < 4; ++i) {
        auto* card = new Card(QStringLiteral("Card %1").arg(i));
        card->addContent(new SegmentedPicker(QString(), {{"One", 1}, {"Two", 2}}, 300));
        card->addContent(new Divider);
        auto* tint = new TintedBox(Style::accent(page.palette()), 0.1, 8);
        tint->setFixedHeight(200);
        card->addContent(tint);
        scroll.layout->addWidget(card);
    }
    page.resize(900, 600);
    page.show();
    QCoreApplication::processEvents();

    QThreadPool& qt = *QThreadPool::globalInstance();
    const int threads = qt.maxThreadCount();
    QSemaphore started, release;
    for (int i = 0; i < threads; ++i)
        qt.start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(threads);
    std::atomic<bool> painted{false}, rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < patienceMs / 100 && !painted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!painted) {
            rescued = true;
            release.release(threads);
        }
    });
    const QImage shot = page.grab().toImage();
    painted = true;
    watchdog.join();
    if (!rescued)
        release.release(threads);
    qt.waitForDone();
    EXPECT_FALSE(rescued);
    EXPECT_FALSE(shot.isNull());
}
