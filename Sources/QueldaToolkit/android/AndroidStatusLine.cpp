/*
 * Pulls the manager's busy text and message at construction and on each refresh().
 */
#include "AndroidStatusLine.h"

#include "AndroidManager.h"

AndroidStatusLine::AndroidStatusLine(AndroidManager& manager, QWidget* parent)
    : StatusLine(parent)
    , m_manager(manager)
{
    refresh();
}

void AndroidStatusLine::refresh()
{
    set(m_manager.busy(), m_manager.message());
}
