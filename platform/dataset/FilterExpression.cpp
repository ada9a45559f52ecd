/*
 * Turns a filter text into a tree of conditions and tests that tree against field values. The
 * TParser constructor splits the whole text into tokens, then Parse descends from OR to AND to NOT
 * to a single comparison, binding names to fields and converting literals on the way, so that a
 * syntax error shows when the expression is built and not during a scan. EvaluateNode then walks
 * the tree with the values the fields return at that moment. The nodes keep bare TField pointers,
 * so the fields must outlive the expression.
 */
#include "platform/dataset/FilterExpression.h"

#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

// One node of the tree. Kind decides which members count: Items for OR and AND, Left alone for NOT
// and IS NULL, both sides and Op for a comparison, Field or the literal members for an operand.
struct TFilterExpression::TNode
{
    enum TKind { nkOr, nkAnd, nkNot, nkCompare, nkIsNull, nkField, nkLiteral };
    enum TOp { opEq, opNe, opLt, opGt, opLe, opGe };
    TKind Kind;
    TOp Op = opEq;
    bool Negate = false;
    TField *Field = nullptr;
    QVariant Value; // literal (converted to the compared field's type when there is one)
    QString Prefix; // text before the "*" of a partial literal
    bool Partial = false;
    bool NullLiteral = false;
    std::unique_ptr<TNode> Left, Right;
    // The terms of an OR or an AND, side by side: a long chain stays one level deep.
    std::vector<std::unique_ptr<TNode>> Items;
};

using TNode = TFilterExpression::TNode;

namespace {

// Parentheses and NOTs nest at most this deep: each level costs the parser, the evaluation and the
// release of the tree some stack, and no real filter comes near it.
constexpr int ProfondeurMax = 128;

struct TToken
{
    enum TType { tEnd, tName, tString, tNumber, tOp, tLParen, tRParen };
    TType Type = tEnd;
    QString Text;
    int Position = 0;
};

// A recursive-descent parser for one text, used once: FPos only moves forward, and a failure
// abandons the tree built so far, which the unique_ptrs release.
class TParser
{
public:
    TParser(const QString &text, TDataSet *dataSet, TFilterOptions options)
        : FText(text)
        , FDataSet(dataSet)
        , FOptions(options)
    {
        Tokenize();
    }

    std::unique_ptr<TNode> Parse()
    {
        // The whole text must make one condition: in "A = 1 B" the comparison ends before B, and
        // the leftover token is reported instead of being ignored.
        auto node = ParseOr();
        if (Peek().Type != TToken::tEnd)
            Fail(u"élément inattendu '%1'"_s.arg(Peek().Text));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString &what) const
    {
        DatabaseError(u"Erreur dans l'expression du filtre « %1 » : %2"_s.arg(FText, what), FDataSet);
    }

    void Tokenize()
    {
        int i = 0;
        const int n = FText.size();
        while (i < n) {
            const QChar c = FText[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            TToken t;
            t.Position = i;
            if (c == u'\'' || c == u'"') {
                // A doubled quote inside the literal stands for one quote.
                QString s;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (FText[i] == c) {
                        // For 'l''an' the second and third quotes give one quote and the text goes
                        // on, yielding l'an. In 'abc'' the last two are read as a pair, so the
                        // literal counts as unterminated.
                        if (i + 1 < n && FText[i + 1] == c) {
                            s += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    s += FText[i++];
                }
                if (!closed)
                    Fail(u"texte non terminé"_s);
                t.Type = TToken::tString;
                t.Text = s;
            } else if (c == u'[') {
                // Everything up to the next closing bracket is the name, spaces and operators
                // included, so such a name cannot itself contain a closing bracket.
                const int end = FText.indexOf(u']', i);
                if (end < 0)
                    Fail(u"crochet non fermé"_s);
                t.Type = TToken::tName;
                t.Text = FText.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == u'(' || c == u')') {
                t.Type = c == u'(' ? TToken::tLParen : TToken::tRParen;
                t.Text = c;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                QString op = c;
                if (i + 1 < n && (FText[i + 1] == u'=' || (c == u'<' && FText[i + 1] == u'>')))
                    op += FText[i + 1];
                if (op == u"!"_s)
                    Fail(u"opérateur '!' inconnu"_s);
                i += op.size();
                t.Type = TToken::tOp;
                t.Text = op;
            } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && FText[i + 1].isDigit())) {
                // A minus sign or a leading dot starts a number only when a digit follows. The
                // loop takes dots freely, so 1.2.3 makes a single token that ParseOperand then
                // refuses.
                int j = i + 1;
                while (j < n && (FText[j].isDigit() || FText[j] == u'.'))
                    ++j;
                t.Type = TToken::tNumber;
                t.Text = FText.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == u'_') {
                int j = i + 1;
                while (j < n && (FText[j].isLetterOrNumber() || FText[j] == u'_' || FText[j] == u'.'))
                    ++j;
                t.Type = TToken::tName;
                t.Text = FText.mid(i, j - i);
                i = j;
            } else {
                Fail(u"caractère inattendu '%1'"_s.arg(c));
            }
            FTokens.push_back(t);
        }
        // The end token is a sentinel: Peek needs no bounds check, because code that takes this
        // token calls Fail at once.
        FTokens.push_back(TToken{TToken::tEnd, {}, int(n)});
    }

    const TToken &Peek() const { return FTokens[FPos]; }
    TToken Take() { return FTokens[FPos++]; }
    bool IsKeyword(const char16_t *word) const
    {
        return Peek().Type == TToken::tName &&
               Peek().Text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<TNode> Binary(TNode::TKind kind, std::unique_ptr<TNode> l, std::unique_ptr<TNode> r)
    {
        auto node = std::make_unique<TNode>();
        node->Kind = kind;
        node->Left = std::move(l);
        node->Right = std::move(r);
        return node;
    }

    // OR asks for AND terms and AND for NOT terms, which gives the precedence: A = 1 OR B = 2 AND
    // C = 3 becomes an OR of A = 1 and one AND node.
    std::unique_ptr<TNode> ParseOr() { return ParseList(TNode::nkOr, u"OR"); }
    std::unique_ptr<TNode> ParseAnd() { return ParseList(TNode::nkAnd, u"AND"); }

    // Terms joined by one keyword; a single term is returned as it is.
    std::unique_ptr<TNode> ParseList(TNode::TKind kind, const char16_t *keyword)
    {
        auto first = kind == TNode::nkOr ? ParseAnd() : ParseNot();
        if (!IsKeyword(keyword))
            return first;
        auto node = std::make_unique<TNode>();
        node->Kind = kind;
        node->Items.push_back(std::move(first));
        while (IsKeyword(keyword)) {
            Take();
            node->Items.push_back(kind == TNode::nkOr ? ParseAnd() : ParseNot());
        }
        return node;
    }

    // One more level of parentheses or NOT, refused past ProfondeurMax.
    struct TNiveau
    {
        // The test comes before the increment because a constructor that throws gets no destructor
        // call. A level that was counted is given back on every way out of the scope.
        explicit TNiveau(TParser &parser)
            : FParser(parser)
        {
            if (FParser.FProfondeur >= ProfondeurMax)
                FParser.Fail(u"imbrication trop profonde (plus de %1 niveaux de parenthèses ou de NOT)"_s.arg(
                    ProfondeurMax));
            ++FParser.FProfondeur;
        }
        ~TNiveau() { --FParser.FProfondeur; }
        TParser &FParser;
    };

    // NOT applies to the single comparison or parenthesis after it, so NOT A = 1 AND B = 2 negates
    // A = 1 only. Repeated NOTs recurse here, each counting as one level.
    std::unique_ptr<TNode> ParseNot()
    {
        if (IsKeyword(u"NOT")) {
            Take();
            TNiveau niveau(*this);
            return Binary(TNode::nkNot, ParseNot(), nullptr);
        }
        return ParseComparison();
    }

    std::unique_ptr<TNode> ParseComparison()
    {
        // A parenthesis opens a nested condition, not an operand, so (A) = 1 is refused.
        if (Peek().Type == TToken::tLParen) {
            Take();
            TNiveau niveau(*this);
            auto inner = ParseOr();
            if (Take().Type != TToken::tRParen)
                Fail(u"parenthèse fermante attendue"_s);
            return inner;
        }
        auto left = ParseOperand();
        if (IsKeyword(u"IS")) {
            Take();
            auto node = Binary(TNode::nkIsNull, std::move(left), nullptr);
            if (IsKeyword(u"NOT")) {
                Take();
                node->Negate = true;
            }
            if (!IsKeyword(u"NULL"))
                Fail(u"NULL attendu après IS"_s);
            Take();
            return node;
        }
        if (Peek().Type != TToken::tOp) {
            // A boolean field alone.
            if (left->Kind == TNode::nkField && left->Field->DataType() == ftBoolean) {
                // The field alone is rewritten as field = TRUE. Op keeps its default opEq, and the
                // literal is already a boolean like the field, so Prepare is not called.
                auto lit = std::make_unique<TNode>();
                lit->Kind = TNode::nkLiteral;
                lit->Value = QVariant(true);
                auto node = Binary(TNode::nkCompare, std::move(left), std::move(lit));
                return node;
            }
            Fail(u"opérateur de comparaison attendu"_s);
        }
        const QString op = Take().Text;
        auto node = Binary(TNode::nkCompare, std::move(left), ParseOperand());
        node->Op = op == u"="_s    ? TNode::opEq
                   : op == u"<"_s  ? TNode::opLt
                   : op == u">"_s  ? TNode::opGt
                   : op == u"<="_s ? TNode::opLe
                   : op == u">="_s ? TNode::opGe
                                   : TNode::opNe;
        // Needs Op and both sides set, since partial matching depends on the operator.
        Prepare(*node);
        return node;
    }

    std::unique_ptr<TNode> ParseOperand()
    {
        const TToken t = Take();
        auto node = std::make_unique<TNode>();
        node->Kind = TNode::nkLiteral;
        switch (t.Type) {
        case TToken::tString:
            node->Value = QVariant(t.Text);
            break;
        case TToken::tNumber: {
            bool ok = false;
            const double d = t.Text.toDouble(&ok);
            if (!ok)
                Fail(u"nombre incorrect '%1'"_s.arg(t.Text));
            // A whole number past the 64-bit range stays a number rather than turning into 0.
            bool entier = false;
            const qlonglong n = t.Text.contains(u'.') ? 0 : t.Text.toLongLong(&entier);
            node->Value = entier ? QVariant(n) : QVariant(d);
            break;
        }
        case TToken::tName:
            if (t.Text.compare(u"NULL"_s, Qt::CaseInsensitive) == 0) {
                node->NullLiteral = true;
            } else if (t.Text.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0) {
                node->Value = QVariant(true);
            } else if (t.Text.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0) {
                node->Value = QVariant(false);
            } else {
                node->Kind = TNode::nkField;
                node->Field = FDataSet->FindField(t.Text);
                if (!node->Field)
                    Fail(u"champ '%1' non trouvé"_s.arg(t.Text));
            }
            break;
        default:
            Fail(t.Type == TToken::tEnd ? u"expression incomplète"_s
                                        : u"élément inattendu '%1'"_s.arg(t.Text));
        }
        return node;
    }

    // Converts a literal compared with a field to that field's type once, at parse time.
    void Prepare(TNode &cmp)
    {
        // Picks the sides so that both Age > 18 and 18 < Age work. With two fields lit ends up a
        // field, with two literals field ends up a literal, and the test below leaves both cases
        // unconverted.
        TNode *field = cmp.Left->Kind == TNode::nkField ? cmp.Left.get() : cmp.Right.get();
        TNode *lit = cmp.Left->Kind == TNode::nkLiteral ? cmp.Left.get() : cmp.Right.get();
        if (field->Kind != TNode::nkField || lit->Kind != TNode::nkLiteral || lit->NullLiteral)
            return;
        const TFieldType type = field->Field->DataType();
        // A text compared with a text field needs no conversion. For Nom = 'Du*' it is marked
        // partial with the prefix Du; with < or > the star stays an ordinary character.
        if (IsStringType(type) && lit->Value.typeId() == QMetaType::QString) {
            const QString s = lit->Value.toString();
            if (!FOptions.Contains(foNoPartialCompare) && s.endsWith(u'*') &&
                (cmp.Op == TNode::opEq || cmp.Op == TNode::opNe)) {
                lit->Partial = true;
                lit->Prefix = s.left(s.size() - 1);
            }
            return;
        }
        try {
            lit->Value = field->Field->ToStorage(lit->Value);
        } catch (const Exception &e) {
            Fail(e.Message());
        }
    }

    QString FText;
    TDataSet *FDataSet;
    TFilterOptions FOptions;
    std::vector<TToken> FTokens;
    int FPos = 0;
    int FProfondeur = 0;
};

double AsNumber(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToDouble();
    return v.toDouble();
}

// Booleans count as numbers, so comparing a boolean with TRUE runs on 1 and 0.
bool IsNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Currency>();
    }
}

QVariant OperandValue(const TNode &node)
{
    return node.Kind == TNode::nkField ? node.Field->Value() : node.Value;
}

bool EvaluateNode(const TNode &node, TFilterOptions options)
{
    switch (node.Kind) {
    case TNode::nkOr:
        return std::any_of(node.Items.begin(), node.Items.end(),
                           [options](const auto &item) { return EvaluateNode(*item, options); });
    case TNode::nkAnd:
        return std::all_of(node.Items.begin(), node.Items.end(),
                           [options](const auto &item) { return EvaluateNode(*item, options); });
    case TNode::nkNot:
        // Logic has two values here: with A null, A = 1 is false, so NOT A = 1 is true, whereas A
        // <> 1 is false as well.
        return !EvaluateNode(*node.Left, options);
    case TNode::nkIsNull:
        return IsNullValue(OperandValue(*node.Left)) != node.Negate;
    // An operand is not a condition; the parser puts these only under nkCompare and nkIsNull.
    case TNode::nkField:
    case TNode::nkLiteral:
        return false;
    case TNode::nkCompare:
        break;
    }
    const QVariant l = OperandValue(*node.Left);
    const QVariant r = OperandValue(*node.Right);
    // Must come before the general null test, which would make A = NULL false for every record.
    // NULL may stand on either side, and with <, >, <= or >= the result is false.
    if (node.Left->NullLiteral || node.Right->NullLiteral) {
        const bool isNull = IsNullValue(node.Left->NullLiteral ? r : l);
        return node.Op == TNode::opEq ? isNull : node.Op == TNode::opNe ? !isNull : false;
    }
    if (IsNullValue(l) || IsNullValue(r))
        return false;
    const Qt::CaseSensitivity cs =
        options.Contains(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const TNode *partial = node.Left->Partial    ? node.Left.get()
                           : node.Right->Partial ? node.Right.get()
                                                 : nullptr;
    if (partial) {
        // The text comes from the side opposite the star, so 'Du*' = Nom works like Nom = 'Du*'.
        // Prepare marks partial literals for = and <> only, hence the two outcomes.
        const QString text = (partial == node.Left.get() ? r : l).toString();
        const bool match = text.startsWith(partial->Prefix, cs);
        return node.Op == TNode::opEq ? match : !match;
    }
    int c;
    // Numbers of different types meet as doubles; anything else is compared as text, where 10
    // comes before 9.
    if (IsNumeric(l) && IsNumeric(r)) {
        const double a = AsNumber(l), b = AsNumber(r);
        c = a < b ? -1 : a > b ? 1 : 0;
    } else {
        c = QString::compare(l.toString(), r.toString(), cs);
    }
    switch (node.Op) {
    case TNode::opEq:
        return c == 0;
    case TNode::opNe:
        return c != 0;
    case TNode::opLt:
        return c < 0;
    case TNode::opGt:
        return c > 0;
    case TNode::opLe:
        return c <= 0;
    case TNode::opGe:
        return c >= 0;
    }
    return false;
}

} // namespace

// A failed parse throws out of the constructor, so an existing object has a complete tree and
// Evaluate needs no check for a null root.
TFilterExpression::TFilterExpression(const QString &text, TDataSet *dataSet, TFilterOptions options)
    : FOptions(options)
{
    FRoot = TParser(text, dataSet, options).Parse();
}

// Defined here, where TNode is complete, because the unique_ptr must be able to delete it.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate() const
{
    return EvaluateNode(*FRoot, FOptions);
}
