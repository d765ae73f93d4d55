#pragma once
// Takes from the calling thread, for the scope's lifetime, the right to
// raise a thread's priority, as an ordinary user lacks it: RLIMIT_NICE's
// soft limit goes to 0 (for the whole process) and CAP_SYS_NICE leaves the
// thread's effective capabilities. Tests run as root in CI, which would
// otherwise hide every refusal an ordinary user meets.

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class NoRightToRaisePriority {
public:
    NoRightToRaisePriority()
    {
        getrlimit(RLIMIT_NICE, &m_limit);
        rlimit none = m_limit;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NICE, &none);
        // Capabilities belong to a thread: the raw calls change this one's.
        m_capsRead = syscall(SYS_capget, &m_header, m_caps) == 0;
        if (!m_capsRead)
            return;
        __user_cap_data_struct without[2] = {m_caps[0], m_caps[1]};
        without[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        syscall(SYS_capset, &m_header, without);
    }
    ~NoRightToRaisePriority()
    {
        if (m_capsRead)
            syscall(SYS_capset, &m_header, m_caps);
        setrlimit(RLIMIT_NICE, &m_limit);
    }
    NoRightToRaisePriority(const NoRightToRaisePriority&) = delete;
    NoRightToRaisePriority& operator=(const NoRightToRaisePriority&) = delete;

private:
    rlimit m_limit{};
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_caps[2]{};
    bool m_capsRead = false;
};

} // namespace testsupport
