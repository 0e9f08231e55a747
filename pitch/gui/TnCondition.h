// Skin checks (parameter, channel and date comparisons) and the condition lists built from them.
#pragma once

#include "pitch/framework/TnList.h"
#include "pitch/framework/TnObject.h"

class TnEffect;

// Comparison operators of the skin: "==" 0, "!=" 1, ">" 2, "<" 3, ">=" 4, "<=" 5; -1 invalid.
int parseOperator(const char* text);
// actual (left) compared with given (right); false for an invalid operator.
bool compareValues(int op, double actual, double given);

// A named check (35-character name); the view's check list owns them.
class TnCheck : public TnObject
{
public:
    virtual bool evaluate() const = 0;
};

// The plain value of a parameter in the current program against a value.
class TnParamCheck : public TnCheck
{
public:
    TnParamCheck(TnEffect* effect, int index, int op, double value)
        : fx(effect), param(index), oper(op), given(value)
    {
    }
    const char* getClassName() const override { return "TnParamCheck"; }
    bool evaluate() const override;

private:
    TnEffect* fx;
    int param;
    int oper;
    double given;
};

// The stored input and output channel counts against two counts.
class TnInOutCheck : public TnCheck
{
public:
    TnInOutCheck(TnEffect* effect, int inOp, int inCount, int outOp, int outCount)
        : fx(effect), inOper(inOp), inputs(inCount), outOper(outOp), outputs(outCount)
    {
    }
    const char* getClassName() const override { return "TnInOutCheck"; }
    bool evaluate() const override;

private:
    TnEffect* fx;
    int inOper, inputs, outOper, outputs;
};

// Today's local date (month x 100 + day) against a date; fixed when made.
class TnDateCheck : public TnCheck
{
public:
    TnDateCheck(int op, int month, int day);
    // today: month x 100 + day, for tests.
    TnDateCheck(int op, int month, int day, int today);
    const char* getClassName() const override { return "TnDateCheck"; }
    bool evaluate() const override { return result; }

private:
    bool result;
};

// A check and whether it is negated; shared by everything that uses it, owned by the view.
class TnConditionPair : public TnRoot
{
public:
    TnConditionPair(TnCheck* c, bool n) : check(c), negated(n) {}
    const char* getName() const override { return ""; }
    // A pair without a check holds; a negated pair holds while its check is false.
    bool holds() const { return check == nullptr || check->evaluate() != negated; }

    TnCheck* check;
    bool negated;
};

// Conditions in force: every pair must hold; the else flag inverts the result.
class TnCondition
{
public:
    TnCondition() : pairs(32) {}
    TnCondition(const TnCondition& other) : pairs(32) { copyFrom(other); }
    TnCondition& operator=(const TnCondition& other)
    {
        copyFrom(other);
        return *this;
    }

    bool holds() const;
    void clear()
    {
        pairs.clear();
        elseFlag = false;
    }
    bool add(TnConditionPair* pair) { return pairs.add(pair); }
    void copyFrom(const TnCondition& other)
    {
        if (&other == this)
            return;
        pairs.copyFrom(other.pairs);
        elseFlag = other.elseFlag;
    }
    int count() const { return pairs.count(); }

    TnList pairs;
    bool elseFlag = false;
};
