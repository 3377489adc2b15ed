// Replays a review log with the reference scheduler (long-term, no fuzz, default weights) and prints
// "question_id stability difficulty due_unix_ms" per question in ascending id order, full precision.
// usage: node fsrs_reference.cjs PACKAGE_DIR LOG.csv
'use strict';
const fs = require('fs');
const path = require('path');

const [packageDir, logFile] = process.argv.slice(2);
const lib = require(path.resolve(packageDir, 'dist', 'index.cjs'));
const scheduler = lib.fsrs({ enable_short_term: false, enable_fuzz: false, request_retention: 0.9, maximum_interval: 36500 });

const byQuestion = new Map();
fs.readFileSync(logFile, 'utf8').split('\n').forEach((line, order) => {
  line = line.trim();
  if (!line) return;
  const [id, ms, rating] = line.split(',').map((f) => BigInt(f.trim()));
  const key = id.toString();
  if (!byQuestion.has(key)) byQuestion.set(key, { id, reviews: [] });
  byQuestion.get(key).reviews.push({ ms: Number(ms), rating: Number(rating), order });
});

const questions = [...byQuestion.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
const out = [];
for (const q of questions) {
  q.reviews.sort((a, b) => a.ms - b.ms || a.order - b.order);
  let card = lib.createEmptyCard(new Date(q.reviews[0].ms));
  for (const r of q.reviews) card = scheduler.next(card, new Date(r.ms), r.rating).card;
  out.push(`${q.id} ${card.stability} ${card.difficulty} ${card.due.getTime()}`);
}
process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
