#pragma once

#include <QElapsedTimer>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// A writer in a child process, to be killed part-way through its work. The child runs a body
// that writes one byte to the progress descriptor after each write it has finished (committed,
// flushed) and never returns; the test waits for some of those reports, kills the child, and then
// knows how many writes were reported done and so must still be there.
class KilledWriter
{
public:
    explicit KilledWriter(const std::function<void(int progress)>& body)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(fds[0]);
            body(fds[1]);
            _exit(100); // a body that returns is a fault of the test
        }
        close(fds[1]);
        m_progress = fds[0];
    }
    ~KilledWriter()
    {
        if (m_child > 0)
            kill();
        if (m_progress >= 0)
            close(m_progress);
    }
    KilledWriter(const KilledWriter&) = delete;
    KilledWriter& operator=(const KilledWriter&) = delete;

    bool started() const { return m_child > 0 && m_progress >= 0; }

    // Waits for count more reports; false when the child ended first. lastMicros gets how long
    // the last of them took, to aim a kill inside the next write.
    bool awaitReports(int count, qint64* lastMicros = nullptr)
    {
        QElapsedTimer timer;
        char byte;
        for (int done = 0; done < count; ++done) {
            timer.start();
            if (read(m_progress, &byte, 1) != 1)
                return false;
            ++m_reports;
            if (lastMicros)
                *lastMicros = timer.nsecsElapsed() / 1000;
        }
        return true;
    }

    // Kills the child and waits for it. The number of writes it reported done in all, or -1 when
    // it had ended by itself (a failed write).
    int kill()
    {
        ::kill(m_child, SIGKILL);
        int status = 0;
        waitpid(m_child, &status, 0);
        m_child = 0;
        char byte;
        while (read(m_progress, &byte, 1) == 1)
            ++m_reports;
        return WIFSIGNALED(status) ? m_reports : -1;
    }

private:
    pid_t m_child = -1;
    int m_progress = -1;
    int m_reports = 0;
};
