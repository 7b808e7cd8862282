#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the password of one locked archive. Return in the field submits
// whatever it holds; the "解压" button only a password that is not empty.
class PasswordSheet : public QDialog {
    Q_OBJECT
public:
    PasswordSheet(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* field() const { return m_field; }
    QPushButton* submitButton() const { return m_submit; }

signals:
    void submitted(const QString& password);

private:
    void submit();

    QLineEdit* m_field;
    QPushButton* m_submit;
    bool m_done = false;
};
