#pragma once

#include <QDialog>

class PermissionList;

// The first-run sheet: a welcome, three promises about the user's data, the
// permission list, and "开始使用", which ends onboarding. Closing the sheet by any
// means counts as finishing it.
class OnboardingView : public QDialog {
    Q_OBJECT
public:
    static constexpr auto onboardedKey = "onboarded";

    explicit OnboardingView(QWidget* parent = nullptr);
    PermissionList* permissionList() const { return m_list; }

    // Whether the sheet is due: "onboarded" is not true in the user defaults.
    static bool isDue();
    static void markDone();

private:
    PermissionList* m_list;
};
