#pragma once

#include "PhotoLibrarySimilar.h"

#include <QList>
#include <QScrollArea>

class AssetThumb;
class QCheckBox;
class QLabel;
class QVBoxLayout;

// The groups of the photo-library search, one section each: "n 张相似" over a row
// of 110-point tiles that scrolls sideways. A section is built only when it scrolls
// into view, so a long result costs only the groups looked at. Each tile shows the
// photo, a checkbox that ticks it for deletion (a red border while ticked) and, on
// the keeper, the green "保留" badge. Main thread only.
class PhotoGroupList : public QScrollArea {
    Q_OBJECT
public:
    explicit PhotoGroupList(PhotoLibrarySimilar& lib, QWidget* parent = nullptr);

    // Sections built so far (the ones that have been in view).
    int builtSections() const;
    QList<AssetThumb*> thumbs() const { return m_thumbs; }

public slots:
    // Lays the sections out again for the model's groups.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildVisible();
    QWidget* makeSection(const PhotoLibrarySimilar::Group& group, QWidget* parent);
    QWidget* makeTile(const PhotoLibrary::Asset& asset, bool keeper, QWidget* parent);
    void refreshTicks();
    int sectionHeight() const;

    PhotoLibrarySimilar& m_lib;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_slots;
    QList<bool> m_built;
    QList<AssetThumb*> m_thumbs;
    QList<QCheckBox*> m_checks;
};
