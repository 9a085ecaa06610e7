#pragma once

#include <csignal>
#include <sys/resource.h>

// While one lives, no file this process writes may grow beyond the given size, so a copy of a
// larger file fails part-way through as it does on a nearly full disk. The signal the kernel
// sends for such a write is ignored: the write fails instead.
class DiskSpaceLeft
{
public:
    explicit DiskSpaceLeft(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~DiskSpaceLeft()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskSpaceLeft(const DiskSpaceLeft&) = delete;
    DiskSpaceLeft& operator=(const DiskSpaceLeft&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
