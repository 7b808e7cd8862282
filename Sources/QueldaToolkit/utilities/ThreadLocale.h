#pragma once

#include <locale.h>

// A locale for the calling thread alone, for the lifetime of this object: libarchive
// converts names through the thread's locale, whatever the process's.
class ThreadLocale {
public:
    explicit ThreadLocale(const char* name)
        : m_locale(::newlocale(LC_ALL_MASK, name, locale_t(nullptr)))
    {
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~ThreadLocale()
    {
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = nullptr;
};
