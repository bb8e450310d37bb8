/*
 * Keeps a data set's rows in a vector, with a cursor index m_row, the eof and bof flags, and a
 * browse, edit or insert state. Every cursor move calls post first, so a pending edit or insert is
 * kept before the cursor leaves its row. Edits are written straight into the row, and cancel
 * undoes them. Subclasses supply rows through load when the set opens and through fetchMore when
 * next, last, recordCount or allRows need more.
 */
#include "platform/script/MemoryDataSet.h"

#include "platform/script/ScriptError.h"
#include "platform/system/SlicedRelease.h"

namespace parvela::script {

namespace {
// From this many rows on, freeing them at once would hold the window: they go a slice at a time.
constexpr size_t rowsFreedInSlices = 4096;
} // namespace

MemoryDataSet::MemoryDataSet(QObject *parent) : DataSetAdapter(parent) {}

MemoryDataSet::~MemoryDataSet()
{
    // m_rows is moved out here, so the member destructor afterwards frees nothing.
    if (m_rows.size() >= rowsFreedInSlices)
        system::releaseInSlices(std::move(m_rows));
}

void MemoryDataSet::setData(const QStringList &fields, std::vector<QVariantList> rows)
{
    m_fields = fields;
    m_rows = std::move(rows);
    // Rows shorter than the field list are padded with null values so every field index is valid
    // in every row; longer rows keep their extra values.
    for (QVariantList &row : m_rows)
        while (row.size() < m_fields.size())
            row.append(QVariant());
    m_state = State::Browse;
    // Opens directly without calling load.
    browseTo(0);
}

void MemoryDataSet::appendRows(std::vector<QVariantList> rows)
{
    for (QVariantList &row : rows) {
        while (row.size() < m_fields.size())
            row.append(QVariant());
        m_rows.push_back(std::move(row));
    }
}

void MemoryDataSet::fetchAll()
{
    while (fetchMore()) {
    }
}

const std::vector<QVariantList> &MemoryDataSet::allRows()
{
    fetchAll();
    return m_rows;
}

int MemoryDataSet::recordCount() const
{
    const_cast<MemoryDataSet *>(this)->fetchAll();
    return int(m_rows.size());
}

void MemoryDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw ScriptError(scriptMessage("El conjunto de datos '%1' está cerrado").arg(objectName()));
}

void MemoryDataSet::checkField(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw ScriptError(scriptMessage("Índice de lista fuera de los límites (%1)").arg(index));
}

void MemoryDataSet::browseTo(int row)
{
    if (m_rows.empty()) {
        m_row = -1;
        m_eof = m_bof = true;
        return;
    }
    // Clamps into the loaded rows. After deleting row 2 of three, browseTo(2) lands on row 1, the
    // new last row.
    m_row = std::clamp(row, 0, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
}

void MemoryDataSet::open()
{
    // An open set is not loaded again. close keeps the rows, and each reopen calls load again.
    if (isActive())
        return;
    load();
    m_state = State::Browse;
    browseTo(0);
}

void MemoryDataSet::close()
{
    m_state = State::Inactive;
    m_row = -1;
    m_eof = m_bof = true;
}

QVariant MemoryDataSet::fieldValue(int index) const
{
    requireActive();
    checkField(index);
    // Row -1 means the set is empty, so every field reads as null.
    if (m_row < 0)
        return QVariant();
    return m_rows[size_t(m_row)].value(index);
}

void MemoryDataSet::first()
{
    requireActive();
    post();
    browseTo(0);
    // browseTo leaves bof false, so it is set here after the move.
    m_bof = true;
}

void MemoryDataSet::next()
{
    requireActive();
    post();
    m_bof = false;
    // At the last loaded row, asks for more rows before deciding on eof. Past the end the cursor
    // stays on the last row and only eof is set.
    while (m_row + 1 >= int(m_rows.size()) && fetchMore()) {
    }
    if (m_row + 1 >= int(m_rows.size()))
        m_eof = true;
    else
        ++m_row;
}

void MemoryDataSet::prior()
{
    requireActive();
    post();
    m_eof = false;
    // At the first row the cursor stays where it is and only bof is set.
    if (m_row <= 0)
        m_bof = true;
    else
        --m_row;
}

void MemoryDataSet::last()
{
    requireActive();
    post();
    fetchAll();
    browseTo(int(m_rows.size()) - 1);
    m_eof = true;
}

void MemoryDataSet::setFieldValue(int index, const QVariant &value)
{
    requireActive();
    checkField(index);
    if (m_state != State::Edit && m_state != State::Insert)
        throw ScriptError(scriptMessage("El conjunto de datos '%1' no está en edición").arg(objectName()));
    m_rows[size_t(m_row)][index] = value;
    emit fieldChanged(index);
}

void MemoryDataSet::edit()
{
    requireActive();
    // Calling edit again while editing or inserting does nothing, so m_saved keeps the row as it
    // was before the first edit.
    if (m_state != State::Browse)
        return;
    if (m_row < 0)
        throw ScriptError(scriptMessage("El conjunto de datos '%1' está vacío").arg(objectName()));
    m_saved = m_rows[size_t(m_row)];
    m_state = State::Edit;
}

void MemoryDataSet::append()
{
    requireActive();
    post();
    QVariantList row;
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(QVariant());
    m_rows.push_back(row);
    m_row = int(m_rows.size()) - 1;
    m_eof = m_bof = false;
    m_state = State::Insert;
}

void MemoryDataSet::post()
{
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
}

void MemoryDataSet::cancel()
{
    if (m_state == State::Edit)
        m_rows[size_t(m_row)] = m_saved;
    else if (m_state == State::Insert) {
        // Drops the row that append added; browseTo clamps the cursor to the new last row.
        m_rows.erase(m_rows.begin() + m_row);
        browseTo(m_row);
    }
    if (m_state != State::Inactive)
        m_state = State::Browse;
}

void MemoryDataSet::deleteRecord()
{
    requireActive();
    // Pending changes are undone before the row under the cursor is removed. The cursor keeps its
    // index, clamped to the rows that are left.
    cancel();
    if (m_row < 0)
        throw ScriptError(scriptMessage("El conjunto de datos '%1' está vacío").arg(objectName()));
    m_rows.erase(m_rows.begin() + m_row);
    browseTo(m_row);
}

} // namespace parvela::script
