#pragma once

#include "Pasteboard.h"

#include <QMimeData>

#include <memory>

// A pasteboard of the tests' own: copy() stands for another application taking
// the clipboard, writes of the program replace the contents the same way.
class FakePasteboard final : public Pasteboard {
public:
    // Another application copies; takes ownership.
    void copy(QMimeData* data) { setContents(data); }
    const QMimeData* current() const { return m_data.get(); }

protected:
    const QMimeData* contents() const override { return m_data.get(); }
    void setContents(QMimeData* data) override
    {
        m_data.reset(data);
        noteChange();
    }

private:
    std::unique_ptr<QMimeData> m_data;
};
