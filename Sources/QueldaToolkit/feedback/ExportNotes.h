#pragma once

class QPushButton;
class QWidget;

// What the pages show under their "导出诊断信息" button: the failure of the last
// export in red, or where its archive was written (selectable, so the path can be
// copied when no file manager can show it). The button is disabled while an
// export runs. Main thread.
namespace ExportNotes {

// The two lines for `button`, kept in step with the shared exporter.
QWidget* follow(QPushButton* button, QWidget* parent);

} // namespace ExportNotes
