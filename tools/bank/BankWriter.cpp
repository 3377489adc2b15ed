/*
 * Builds a bank database from a BankModel. writeModel numbers a copy of the model, then inserts
 * the settings, outline and chapter tree in one transaction, with ItemWriter adding each chapter's
 * items right after its tree row. After the commit it builds the search index, fingerprints and
 * build id, then runs analyze. writeBankFile builds into a ".building" file beside the target,
 * vacuums it, and renames it onto the target only once writing has finished.
 */
#include "BankWriter.h"

#include "BankSource.h"

#include "sheets/ItemWriter.h"

#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace examora::banktool {

WriteStats writeModel(Database& db, const BankModel& source, bool stableIds) {
    // A copy is numbered so the caller's model is left as given; assignItemIds throws on a
    // duplicate or too-high id before any row is inserted.
    BankModel model = source;
    assignItemIds(model);
    Transaction tx(db);
    db.prepare(QStringLiteral("insert into kemu (ID, mz) values (?, ?)"))
        .bindAll(model.productTitle, model.updateFolder)
        .exec();
    for (const auto& [id, title] : model.subjectTypes)
        db.prepare(
              QStringLiteral("insert into ICOM_SUBJECT_TYPE_TABLE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE) values (?,?)"))
            .bindAll(id, title)
            .exec();
    for (const auto& [config, type] : model.configs)
        db.prepare(QStringLiteral("insert into ICOM_SUBJECT_TYPE_CONFIG (CONFIG_ID, SUBJECT_TYPE_ID) values (?,?)"))
            .bindAll(config, type)
            .exec();
    for (const ExamSection& s : model.examSections)
        db.prepare(QStringLiteral("insert into problem_type_config (CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, "
                                  "PROBLEM_NO, Real_Type_id) values (?,?,?,?,?)"))
            .bindAll(s.configId, s.subjectTypeId, s.title, s.problemNo, s.realTypeId)
            .exec();
    {
        Statement node = db.prepare(QStringLiteral(
            "insert into ICOM_OUTLINE_TABLE (OUTLINE_ID, ICO_OUTLINE_ID, SUBJECT_ID, OUTLINE_TITLE) values (?,?,?,?)"));
        Statement text = db.prepare(
            QStringLiteral("insert into ICOM_OUTLINE_VALUE_TABLE (OUTLINE_ID, OUTLINE_VALUE_STR) values (?,?)"));
        for (const OutlineNode& o : model.outline) {
            node.reset();
            node.bindAll(o.id, o.parentId, o.subjectId, o.title).exec();
            // Outline nodes without text get no value row; the reader's left join reads them back
            // with empty text.
            if (!o.text.isEmpty()) {
                text.reset();
                text.bindAll(o.id, o.text).exec();
            }
        }
    }
    ItemWriter writer(db);
    {
        Statement st =
            db.prepare(QStringLiteral("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, "
                                      "TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values (?,?,?,?,?,?)"));
        for (const TreeNode& n : model.tree) {
            st.reset();
            st.bindAll(n.treeId, n.parentId, n.title);
            // A node without a kind stores a null LEVEL_TYPE, which the reader maps back to an
            // unset kind.
            if (n.kind)
                st.bind(4, *n.kind);
            else
                st.bindNull(4);
            st.bind(5, n.orderNumber).bind(6, n.subjectId).exec();
            writer.chapter(n);
        }
    }
    tx.commit();
    // These steps run after the commit, so they see every inserted row.
    buildSearchIndex(db);
    writeItemFingerprints(db);
    writeBuildId(db, stableIds);
    db.exec(QStringLiteral("analyze"));
    return writer.stats;
}

WriteStats writeBankFile(const QString& path, const BankModel& model, bool stableIds) {
    // The stale building file and its journal are removed so createBank starts from nothing.
    const QString tmp = path + QStringLiteral(".building");
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
    WriteStats stats;
    {
        // The scope closes the database before the file is renamed.
        Database db;
        createBank(db, tmp);
        stats = writeModel(db, model, stableIds);
        db.exec(QStringLiteral("vacuum"));
    }
    try {
        renameDurably(tmp, path);
    } catch (const DbError&) {
        // If the rename fails, the partly placed build file is removed before the error
        // propagates.
        QFile::remove(tmp);
        throw;
    }
    return stats;
}

}  // namespace examora::banktool
