#pragma once

#include <QWidget>

class PermissionList;

// The content of the first-run sheet: a welcome, three promises about the user's
// data, the permission list, and "开始使用" (the default button), which asks for
// the sheet to close. The main window shows it as a sheet (Sheet); closing the
// sheet by any means counts as finishing onboarding.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr auto onboardedKey = "onboarded";

    explicit OnboardingView(QWidget* parent = nullptr);
    PermissionList* permissionList() const { return m_list; }

    // Whether the sheet is due: "onboarded" is not true in the user defaults.
    static bool isDue();
    static void markDone();

    QSize sizeHint() const override;

signals:
    // "开始使用" was pressed.
    void started();

private:
    PermissionList* m_list;
    QWidget* m_body;
};
