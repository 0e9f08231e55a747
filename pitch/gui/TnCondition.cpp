// Skin checks and condition lists.
#include "pitch/gui/TnCondition.h"

#include "pitch/framework/TnEffect.h"

#include <cstring>
#include <ctime>

int parseOperator(const char* text)
{
    static constexpr const char* kOperators[] = {"==", "!=", ">", "<", ">=", "<="};
    if (text == nullptr)
        return -1;
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(text, kOperators[i]) == 0)
            return i;
    return -1;
}

bool compareValues(int op, double actual, double given)
{
    switch (op)
    {
    case 0:
        return actual == given;
    case 1:
        return actual != given;
    case 2:
        return actual > given;
    case 3:
        return actual < given;
    case 4:
        return actual >= given;
    case 5:
        return actual <= given;
    default:
        return false;
    }
}

bool TnParamCheck::evaluate() const
{
    return fx != nullptr && compareValues(oper, fx->getParamPlain(param), given);
}

bool TnInOutCheck::evaluate() const
{
    return fx != nullptr && compareValues(inOper, fx->inputChannels(), inputs) &&
           compareValues(outOper, fx->outputChannels(), outputs);
}

namespace
{
int todayMonthDay()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_mon + 1) * 100 + local.tm_mday;
}
} // namespace

TnDateCheck::TnDateCheck(int op, int month, int day) : TnDateCheck(op, month, day, todayMonthDay())
{
}

TnDateCheck::TnDateCheck(int op, int month, int day, int today)
    : result(compareValues(op, today, month * 100 + day))
{
}

bool TnCondition::holds() const
{
    bool all = true;
    for (int i = 0; i < pairs.count() && all; ++i)
        all = static_cast<const TnConditionPair*>(pairs.get(i))->holds();
    return all != elseFlag;
}
