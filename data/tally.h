#pragma once

// An amount in yuan with the number of loans it was summed over.
struct Tally
{
    double amount = 0.0;
    int count = 0;

    void add(double value)
    {
        amount += value;
        ++count;
    }
};
