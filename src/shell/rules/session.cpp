#include "shell/rules/session.h"

namespace kq::shell::rules {

Session &session()
{
    static Session current;
    return current;
}

} // namespace kq::shell::rules
