#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <QVariant>
#include <memory>

class TDataSet;

// A dataset filter text, parsed once and evaluated on each record:
//   comparisons = <> < > <= >= between fields (by name or in [brackets]) and literals
//   ('text' or "text", numbers, TRUE, FALSE, NULL), IS [NOT] NULL, AND, OR, NOT, parentheses;
//   a boolean field alone is a condition. A text literal ending in "*" compared with = or <>
//   matches the texts that begin with the rest (unless foNoPartialCompare).
// A comparison involving a null value is false, except = NULL and <> NULL.
class TFilterExpression
{
public:
    // Raises EDatabaseError naming the fault and the text.
    TFilterExpression(const QString &text, TDataSet *dataSet, TFilterOptions options);
    ~TFilterExpression();
    // Reads the fields of the dataset's active record.
    bool Evaluate() const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
    TFilterOptions FOptions;
};
