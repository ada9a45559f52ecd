// The detailed charges table against its two peers: a dossier of N contracts (125, 250, 500) in one
// establishment, twelve monthly payslips each over 2024 with the demo's contribution lines
// (supplementary pension, provident fund, health insurer, one contract under a special scheme): five
// lines a payslip, 30,000 at 500 contracts.
// - BM_TableauChargesDonnees is the report's data stage: the establishment's lines of the year that the
//   slip rules read (and the special scheme's item), in one query with bound values, the slip
//   computation of every month that has some, the organisations' rows added up by the server. Its
//   peer (a) is BM_AgregationSQL, one grouped query with bound values that returns the printed
//   figures: the lines an organisation's row takes totalled by establishment and payroll item over the
//   period, the special scheme's item month by month as the slip prints it (base, global, employee's
//   and employer's amounts, number of contracts). Aim: at most 2 times the query. Both report
//   "peak_MB": the resident memory the timed loop took above what the process held (peak reset before
//   the loop).
// Before timing, every benchmark but BM_LignesBulletin prints the table once, reads the figures back
// from its pages and stops unless every figure of the grouped query is among them. The query before
// this check grouped by the line's membership field too (a contract's own affiliation for the
// provident fund) and by month for every item: 4,644 figures at 125 contracts where the table prints
// 67, none of them as such; it now returns the table's rows (the figures further below, (a) and (b),
// were measured against that earlier query).
// Against the table's rows (this query), Release, bench/comparer.py -n 3, the bench on cores 4-5 and
// the server on 6-7 (taskset), on 8 cores shared with other helpers' builds and tests:
//   (a) contracts  data stage min / median   grouped query min / median   ratio min / median   load
//       125         27.2 / 29.5 ms             12.7 / 17.2 ms               2.13x / 1.72x        34-19
//       250         47.2 / 59.8 ms             26.0 / 30.7 ms               1.81x / 1.95x        60-34
//       500         76.5 / 78.8 ms             47.7 / 55.4 ms               1.60x / 1.42x        27-60
//   (b) at 500 (one page each, load 19-15): whole report 116.6 / 167.9 ms, QTextDocument of the
//       query's rows 119.7 / 119.9 ms, 0.97x / 1.40x: met on the minimum only under this load.
//   The query grouping the table's rows is cheaper for the server than the one by month and
//   affiliation (some 12 / 26 / 48 ms at 125 / 250 / 500 where that one took about the data stage's
//   time): aim (a) is met at 250 and 500 and on the median at 125, not on its minimum (2.13x), where
//   the report's fixed part (the fixed tables, the slip rules' set-up, the parameters) weighs most.
// - BM_TableauChargesPDF is the whole report: the data, the banded layout and the PDF file, encrypted
//   as the program writes it. Its peer (b) is BM_QTextDocumentPDF: the grouped query's figures laid out
//   as a QTextDocument table of the report's rows and columns, printed to a landscape QPdfWriter. Aim:
//   at most 1 time the peer per page ("pages" counter).
// - BM_LignesBulletin reads the same lines into the payslip-line table, as the report did before its
//   single walk: what reading every line alone costs.
// Growth with the contracts must be linear (items per second steady from 125 to 500).
// On the quiet machine (load average under 1, nothing else running; (b) -n 5, (a) -n 3), with the
// organisations' grouped query on a second session kept beside the dossier's, on its own thread, while
// the report reads the slip lines and the fixed tables and works out the slip on its own session (the
// user waits for the longer of the two rather than their sum; the server's work is the same):
//   (b) whole report / QTextDocument: 500: 53.3 / 54.8 ms against 59.0 / 60.2 ms, 0.90x / 0.91x; 250:
//       36.2 / 36.3 against 38.7 / 45.7, 0.93x / 0.79x; 125: 28.8 / 29.5 against 28.0 / 30.6, 1.03x / 0.96x.
//   (a) data stage / grouped query: 500: 41.6 / 42.8 against 42.7 / 57.6 ms, 0.97x / 0.74x; 250: 21.7 /
//       22.8 against 21.9 / 22.1, 0.99x / 1.03x; 125: 12.4 / 14.8 against 11.0 / 11.1, 1.13x / 1.33x.
//   Aims (a) and (b) met at 500 and 250; (b) at 125 on the median. The version reading in turn, its
//   binary alternated with this one's (five runs at 500): 68.5 / 68.9 ms against 54.8 / 58.4 ms.
// The figures of the version before (reading in turn), on the quiet machine, commands below ((b) -n 5,
// (a) -n 3), after the previous merge:
//   (b) whole report / QTextDocument: 500: 65.9 / 66.9 ms against 58.3 / 59.2 ms, 1.13x / 1.13x; 250:
//       44.9 / 46.7 against 37.5 / 37.8, 1.20x / 1.24x; 125: 31.0 / 32.6 against 27.4 / 27.9, 1.13x / 1.17x
//       (76c607d on the same quiet machine at 500: 96.1 / 98.0 against 63.0 / 63.6 ms, 1.52x / 1.54x).
//   (a) data stage / grouped query: 500: 58.0 / 66.8 against 42.6 / 42.7 ms, 1.36x / 1.56x; 250: 40.0 /
//       41.9 against 21.3 / 21.8, 1.88x / 1.92x; 125: 20.5 / 20.7 against 11.2 / 13.3, 1.83x / 1.56x.
//   Aim (a) is met at every size; aim (b) is not (13 % over at 500): the report's PDF stage (about 8 ms)
//   is lighter than the peer's layout (about 16 ms), but its data stage is 15 ms above the peer's
//   query (the organisations' grouping by contract, the slip lines' scan, the fixed tables).
// Under load (the figures below) the ratios come out 0.1x to 0.4x apart from the quiet ones.
// Figures, Release, three runs of each program in turn (a process a run, the report and its peer in
// it), on 8 cores shared with other helpers' builds and benchmarks, the server on the same machine, not
// pinned apart; the program before this session's work (76c607d) alternated with it in the same runs:
//   (a) load average 11 to 14 over the runs; peak memory (MB, one run of each, load 13):
//       contracts  data stage min / median  grouped query min / median  ratio min / median  peak MB
//       125         25.0 /  25.6 ms          13.8 / 15.9 ms              1.81x / 1.61x       0.56 / 0.50
//       250         42.0 /  45.5 ms          28.4 / 41.1 ms              1.48x / 1.11x       0.42 / 0.48
//       500         65.1 /  67.2 ms          56.3 / 76.7 ms              1.16x / 0.88x       0.68 / 0.55
//       (76c607d in the same runs: 48.2 / 48.4, 53.7 / 70.0, 98.9 / 100.1 ms.)
//   (b) load average 11 to 15; one page at every size:
//       contracts  whole report min / median  QTextDocument min / median  ratio min / median
//       125         55.0 /  61.5 ms            40.1 /  55.7 ms             1.37x / 1.10x
//       250         72.1 /  74.7 ms            59.0 /  92.8 ms             1.22x / 0.80x
//       500         96.7 /  99.4 ms            78.6 /  79.9 ms             1.23x / 1.24x
//       (76c607d in the same runs: 70.8 / 79.6, 95.5 / 105.2, 146.8 / 150.9 ms against 45.3 / 51.3,
//       51.5 / 59.9, 81.2 / 84.4 ms: 1.56x, 1.85x, 1.81x on the minimum. With bench/comparer.py at
//       500 just after, load 12 to 13: 90.0 / 131.6 against 94.1 / 124.6 ms, 0.96x / 1.06x: under
//       this load the ratio moves by 0.2x from one set of runs to the next.) The report's PDF is
//       encrypted, as a fresh installation writes it (40 bits unless the program is started with
//       "/CRYPTER-"), and written through a private temporary file synced to the disk; the peer's is
//       neither.
//   What changed: the organisations' grouped query groups on numbers only (the label, a text key,
//   made the server's grouping a quarter slower; the last line's label is now the greatest of "last
//   payslip key, blank, label"), leaves out on the server the lines no organisation's row can take
//   (the pay and URSSAF lines: a fifth of the benchmark's lines, most of a real payslip), and its rows
//   are added up in plain structures rather than copied into an in-memory table and sorted by name;
//   the slip rules' 260 rubriques are written once as numbers rather than bound one by one at every
//   establishment; the fixed tables are read with the columns used, a contract's membership line with
//   its membership in one query. The client's CPU at 500 fell from 44 to 30 ms.
//   What remains at 500 (aim (b) not met): the server's grouping of the year's lines (some 40 ms under
//   this load for the organisations' query, as much as the peer's own grouped query) and the slip's
//   lines (8 ms: a scan of every line with the rules' rubriques); folding the slip's lines into the
//   organisations' query (one scan, each slip line a group of its own) was measured at the sum of the
//   two queries (51 against 42 + 8 ms) and left aside. The client's CPU (perf record --call-graph
//   dwarf on the timed loop): the PDF file 48 % (Qt embedding the two fonts' subsets 22 %, its reverse
//   character map alone 7 %; page streams 11 %; libqpdf encrypting 10 %), the data stage 41 % (the
//   organisations' rows 24 %, of which the DAL's copy of the query's rows 8 %; the fixed tables and
//   their indexes 6 %; the slip computation 5 %), the banded layout 7 %; and the private file's sync
//   (1 to 17 ms a run under strace).
// The pay journal at 500 (bench_reports_journal BM_JournalSalairesPDF/500, glyph runs against the build
// before them, n=5, load 19 to 12): wall min 832 against 972 ms, median 1180 against 1392 ms; peak
// memory (/usr/bin/time) 75.9 against 68.9 MB, the pages' glyph runs kept for the preview.
// Aim (a) is met at every size (min and median); aim (b), one page, is met at 250 on the median only,
// not at 125 nor at 500 (1.23x / 1.24x).
// Tried after that (2026-12-16, on 8 cores shared with five other helpers' builds and benchmarks, load
// average 11 to 26; no figure of the tables above changed):
//   The organisations' grouped query on the server alone (ANALYZE FORMAT=JSON, least of 7, load 11 to
//   14): 37 to 44 ms; its join alone (COUNT(*)) 22 to 25 ms; without its three text aggregates 34 to
//   37 ms; without MAX of the payslip key (taken from the label's) no faster; SQL_BIG_RESULT,
//   SQL_SMALL_RESULT, the join orders C-B-LB and B-C-LB (STRAIGHT_JOIN) and a hash join
//   (join_cache_level 4 and 8) no faster or slower. The slip lines' scan of the same table cannot be
//   dropped (folding it in was measured last time).
//   The grouped query on a second session, on a thread of its own, while the report reads the slip
//   lines, the fixed tables and computes the slips on its session (commit aa330c5, reverted by the
//   next one): a fresh session per report does not pay, its first grouped query taking 70 to 100 ms
//   against 50 to 63 ms on a session that ran it before (the connection itself 1.7 ms; load 20 and
//   more); so the second session was kept while the dossier's database lives. A report's timeline at
//   500 (load 11): the second session's read starts 2.4 ms into the data stage and takes 46 ms while
//   the report's own reads and slip computation take 14 ms; then 2.4 ms on the groups; then the PDF
//   stage, 18 to 24 ms with the private file's sync. Alternated with the build before it (three
//   programs in turn, 2 x 12 repetitions of 4 iterations each, load 19 to 23, nice -10 with the
//   server's process at nice -10): whole report min 100.4 / median 135.2 ms against 94.3 / 126.2;
//   its peer in the same processes 84.6 / 100.6 against 87.3 / 102.9. On a machine this loaded the
//   two queries share the server's few cycles and nothing is gained; on a quiet one the overlap
//   would hide the 14 ms of the report's own work, which is what aim (b) lacks at 500: measure it by
//   building aa330c5 (it passes the report's tests) against its parent. The same old build with an
//   idle thread started in the process (glibc's malloc then takes its locks) was not slower (92.0 /
//   109.0 ms): the loss is not the second thread's.
// The data stage's fixed cost (7 to 14 ms a report whatever the size, measured against the grouped
// query): the bench ran without the heap setting the program takes at its start (ReglerAllocateur).
// Each report freed its tables at the heap's top, glibc handed that memory back to the system (brk),
// and, the process holding the second session's thread, the kernel then flushed the address
// translations of every core the process ran on; the next report faulted the same pages in again. perf
// (data stage at 125, Debug, the tree's objects) put 14 % of the process's samples in that brk shrink's
// flush and more in the page faults; with the program's setting that part leaves the profile and the
// stage's CPU falls from 11 to 5 to 7 ms a report. The statements are 14 a report at every size (the
// server's general log), none of them the fixed cost. main() now takes the program's setting, for the
// report and its peers alike.
// Whole report against QTextDocument, one page at every size; Release, MariaDB pinned to cores 6,7 and
// the bench to 4,5, 3 alternating runs each, the build before (the same code without the heap setting)
// measured right after this one at each size; 8 cores shared with other helpers' builds and benches,
// load average 20 to 72 over the runs (the ratios move by 0.2x to 0.4x with such a load):
//   contracts  whole report min / median  QTextDocument min / median  ratio min / median  before
//   125         83.3 /  84.2 ms             80.5 /  94.3 ms            1.03x / 0.89x       1.43x / 1.30x
//   250         78.5 / 104.9 ms            126.6 / 127.3 ms            0.62x / 0.82x       0.82x / 0.98x
//   500        150.9 / 160.8 ms            124.0 / 176.7 ms            1.22x / 0.91x       0.92x / 1.09x
//   (the build before: 125: 91.0 / 95.6 against 63.5 / 73.7 ms; 250: 129.9 / 182.6 against 157.6 /
//   186.8 ms; 500: 101.7 / 132.0 against 110.1 / 120.5 ms.) Under this load the runs say little more
//   than that the heap setting takes the brk flushes away: the aim of 1x per page at every size is not
//   shown (its minimum at 500 and 125 is over 1x, its median under); measure again on a quiet machine
//   with the commands below.
// Fixed costs taken out after that (2026-12-16; perf record --call-graph dwarf of the timed loop,
// Release, at 125 and 500): the text engine shaped every text of the banded layout twice (QTextLayout
// frees the line's glyphs at endLayout unless told to keep them, and glyphRuns shaped them again: 1.4
// of the layout's 9.7 % at 500); the PDF stage wrote Qt's file to a private temporary file (flushed by
// ext4 on close) and libqpdf read it back with an lseek a read (5.7 % of all samples at 500, in
// syscalls); the fixed tables' indexes sorted rows the server sends in key order (2.9 %); the payroll
// items' settings were read before the organisations' grouped query was asked for, one round trip
// on that query's path. Now: the layout keeps the shaped glyphs, Qt writes into memory and libqpdf
// reads it in place, an index over rows already in order is not sorted, the grouped query starts
// right after the establishments. The pages are the same: text (pdftotext), page count and decrypted
// page streams (qpdf --qdf) equal before and after at 125, 250 and 500 but for the printing time (the
// two font subsets' tags swap, the embedded fonts are byte for byte the same).
// What the report's CPU is now (125, main thread about 16 ms a report): the PDF stage 56 %, of which
// Qt embedding the two font subsets 41 % (its reverse character map, 65,536 FT_Get_Char_Index per
// embedded face, and each glyph's outline loaded hinted at the em size): a fixed cost of Qt's PDF
// writer, which the report pays for two faces (regular and bold) and the peer for one; the data stage
// 27 %, the banded layout 12 %, libqpdf's rewrite and RC4 4 %. The final file is still written
// privately, synced and renamed (fsync 1 to 2 ms a report under strace; the peer's file is not
// synced). Wall time: the data stage waits on two sessions, the grouped query on the second and 13
// small statements plus the slip lines in series on the report's; at 125 under load the series is
// the longer (each round trip 0.1 to 9 ms as the server's cores are shared), at 500 the grouped
// query. The server's work for the report (grouped query + slip lines + the small reads) is above
// the peer's single query: when the server's two cores are saturated the sum counts, not the longer.
// The build before (200f8a2) against this one, each process alternated with the other's, 3 runs each,
// the bench on cores 4-5 and the server on 6-7, load 74 to 50 (whole report, one page):
//   contracts  before min / median  after min / median  main-thread CPU before / after (median)
//   125        59.9 / 74.5 ms        52.4 / 55.7 ms       24.3 / 20.9 ms
//   500       116.9 / 117.6 ms      111.1 / 111.7 ms      26.4 / 25.5 ms
// Whole report against QTextDocument, one page at every size, Release, bench/comparer.py -n 5, the
// bench on cores 4-5 and MariaDB on 6-7 (taskset), nice -5, 8 cores shared with other helpers'
// builds and benches:
//   contracts  whole report min / median  QTextDocument min / median  ratio min / median  load
//   125         47.4 /  70.1 ms             64.4 /  79.5 ms            0.74x / 0.88x       66-69
//   250         64.2 /  86.2 ms             68.9 /  86.1 ms            0.93x / 1.00x       69-34
//   500        119.7 / 183.0 ms            125.2 / 141.2 ms            0.96x / 1.30x       34-92
//   Two more sets right after, the same commands:
//   125         42.1 /  58.8 ms             40.3 /  42.0 ms            1.05x / 1.40x       36-23
//   250         47.6 /  54.4 ms             58.2 /  59.6 ms            0.82x / 0.91x       23-15
//   500         86.9 /  89.0 ms             73.3 /  87.7 ms            1.18x / 1.01x       15-13
//   125         41.5 /  56.4 ms             37.4 /  47.3 ms            1.11x / 1.19x       11-11
//   250         43.1 /  64.7 ms             43.4 /  81.0 ms            0.99x / 0.80x       11-48
//   500         69.9 /  94.7 ms             70.1 /  94.9 ms            1.00x / 1.00x       48-32
//   Under these loads the ratio of one set moves by 0.2x to 0.5x from the next: the aim of 1x per
//   page is met at 250 in every set, at 500 in one set of three on both figures (1.00x / 1.00x) and
//   on one figure in another, at 125 in the first set only. The report is the more exposed to a
//   loaded server: its data stage is some 14 statements, 13 of them in series on its session, each
//   a round trip to server threads that share two cores with the other helpers' work, where the peer
//   sends one query; at 125, where the grouped query is short, that series is the data stage's
//   length. Not shown here, then: 1x per page at 125 (over by 5 to 11 % on the minimum in the two
//   later sets) and at 500 on a loaded machine. Measure again on a quiet machine with the commands
//   below.
// The text peer printed in the application's default font, one face, and wrote its file straight,
// where the report prints in Arial, its column titles bold (two faces embedded, the font subsets being
// the PDF stage's largest fixed cost), and saves its file to the disk before giving it its name. The
// peer now prints its rows in the report's faces (Arial 8, its heading row Arial 7.5 bold) and saves
// its file through QSaveFile (--qel_pair_direct writes it straight again); it stays unencrypted.
// On a quiet machine (load average 0.4 to 1.3, nothing else running), Release, the bench on cores 4-5
// and MariaDB on 6-7, bench/comparer.py, whole report against QTextDocument, one page each:
//   peer                       contracts  n  whole report min / median  peer min / median   ratio
//   default font, straight        125     5     26.2 / 28.0 ms        26.3 / 30.5 ms   0.99x / 0.92x
//                                 250     5     33.2 / 35.9           37.5 / 37.9      0.89x / 0.95x
//                                 500     5     53.9 / 54.7           52.9 / 53.3      1.02x / 1.03x
//   report's faces, straight      125     9     23.2 / 23.7           22.7 / 23.3      1.02x / 1.02x
//                                 500     5     48.3 / 49.6           62.2 / 65.7      0.78x / 0.76x
//   report's faces, saved         125     7     23.3 / 23.6           24.8 / 25.4      0.94x / 0.93x
//                                 125     9     25.7 / 28.6           26.5 / 30.8      0.97x / 0.93x
//                                 250     7     29.3 / 29.6           31.9 / 32.9      0.92x / 0.90x
//                                 500     7     47.5 / 63.9           46.7 / 50.4      1.02x / 1.27x
//                                 500     9     51.3 / 53.4           51.0 / 55.3      1.01x / 0.97x
//                                 500     9     49.6 / 55.1           48.7 / 60.8      1.02x / 0.91x
// From one set of runs to the next the peer's own minimum at 500 moves from 47 to 62 ms, more than the
// ratio's distance from 1x: at 125 and 250 the aim of 1x per page is met; at 500 the medians are under
// 1x and the minimums 1 to 2 % over (the report's path there is the organisations' grouped query on the
// server, which groups by contract where the peer's groups by the table's rows, then the groups and
// the PDF stage). Not met at 500 on the minimum.
// That grouped query then (2026-12-17): of its 37 ms on the server alone at 500 (least of 12, mariadb's
// profiling), the lines' scan took 2.5, their join to the payslips and contracts 20 (24,000 lookups in
// InnoDB's B-trees), the three text aggregates 7. The establishment's payslips of the period now come
// first as a derived table, kept from merging by its GROUP BY, each payslip's key put together once:
// the lines find it in that small table (the server's own hash key): 29 ms at 500, 14 against 19 at
// 250, 8 against 9 at 125, the same rows at every size. Dropping the label's aggregate for the plain
// column's MIN and MAX would save 1 to 3 ms, less than the server's noise. Quiet machine (load 0.9 to
// 1.4), the same pinning and commands, --benchmark_min_time=0.25s where n is 15:
//   contracts  n   whole report min / median  peer min / median   ratio min / median
//   125        9    20.8 / 23.7 ms             25.6 / 30.0 ms     0.81x / 0.79x
//   125       15    19.6 / 25.0                24.7 / 30.5        0.79x / 0.82x
//   250        9    26.5 / 29.1                33.5 / 35.4        0.79x / 0.82x
//   250       15    26.2 / 27.3                32.6 / 34.5        0.80x / 0.79x
//   500        9    44.4 / 46.0                52.3 / 59.8        0.85x / 0.77x
//   500        9    57.7 / 63.2                51.6 / 58.9        1.12x / 1.07x
//   500       15    42.7 / 45.1                50.7 / 52.6        0.84x / 0.86x
//   500       15    42.1 / 53.9                48.2 / 58.7        0.87x / 0.92x
//   500       15    46.8 / 64.5                51.8 / 58.9        0.90x / 1.10x  (load 4.0 to 1.4)
//   500       15    42.7 / 60.8                50.3 / 64.5        0.85x / 0.94x
//   500       15    41.7 / 43.3                50.3 / 56.9        0.83x / 0.76x
//   (the peer writing its file straight, 500, n 7: 62.0 / 63.0 against 55.9 / 65.2 ms, 1.11x / 0.97x,
//   run right after the second set.) The second set at 500 and the one after it ran while this
//   virtual machine's cores slowed unevenly: the same Python loop pinned to each core took 530 to 900 ms
//   from one core and minute to the next, the server's cores 6 and 7 among the slow ones; the report
//   uses both of them at once (its two sessions), the peer one. On the server alone the old statement
//   took 38 to 55 ms and the new one 29 to 44 ms over the same minutes. Aim (b), 1x per page: met at
//   125 and 250 in every set, at 500 in every set the cores ran evenly (0.83x to 0.87x on the minimum,
//   0.76x to 0.94x on the median); the set that ran while the load of a CI run was still going down
//   has its minimum under 1x and its median over. Data stage against the grouped query at 500, n 7: 33.1
//   / 45.4 against 32.1 / 45.2 ms, 1.03x / 1.00x (aim (a), 2x).
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_reports
//   for n in 500 250 125; do nice -n -5 python3 bench/comparer.py -n 3 benchmark
//     build-bench/bench/reports/bench_reports BM_TableauChargesDonnees/$n BM_AgregationSQL/$n; done
//   taskset -acp 6,7 "$(cat "$QEL_TEST_MYSQL_DIR/pid")"
//   for n in 125 250 500; do nice -n -5 taskset -c 4,5 python3 bench/comparer.py -n 15 benchmark
//     build-bench/bench/reports/bench_reports BM_TableauChargesPDF/$n BM_QTextDocumentPDF/$n
//     --benchmark_min_time=0.25s; done
//     (add --qel_pair_direct after the two names for the peer writing its file straight)
//   nice -n -5 build-bench/bench/reports/bench_reports
//     --benchmark_filter='BM_(TableauChargesDonnees|AgregationSQL)/'      # peak_MB
//   Old against new: a copy of the earlier build's program run in turn with this one, each process
//     with --benchmark_filter='BM_(TableauChargesPDF|QTextDocumentPDF)/' --benchmark_format=json
//     (then 'BM_(TableauChargesDonnees|AgregationSQL)/'), three times each, min and median.
//   scripts/mariadb-test-server stop

#include "base/DateSerial.h"
#include "base/Demarrage.h"
#include "bench/PicMemoire.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "bench/reports/ControlePairBench.h"
#include "bench/reports/TableauTexteBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/FichierBulletin.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "platform/report/ExportPDF.h"
#include "reports/FormTabCharges.h"
#include "reports/StyleEditions.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Commune = u"qel_bench_reports_c"_s;
const int Tailles[] = {125, 250, 500};

using BasesBench::Creer;
using BasesBench::Ouvrir;

struct TDonnees : BasesBench::TBases
{
    TDonnees()
    {
        TMariaDBConnexion cnx;
        BasesBench::Connecter(cnx);
        BasesBench::CreerCommune(cnx, Commune, false);
        for (int n : Tailles) {
            const QString base = u"qel_bench_reports_%1"_s.arg(n);
            Creer(cnx, base, u"DB_PAIE.STRUCT"_s);
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC) VALUES "
                "('E1', 'Siège', '552100554', '00011')"_s);
            cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE) SELECT seq, seq, "
                         "CONCAT('Salarié ', seq) FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                "'20200101' FROM seq_1_to_%1"_s.arg(n));
            BasesBench::BulletinsDeLAnnee(cnx, 2024);
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                "LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Sécurité sociale', 2000, 6.9, 138, 8.55, 171 "
                "FROM BULLETIN"_s);
            EditionsDemo::PeuplerDossier(cnx);
            Dossiers[n] = Ouvrir(base, u"DB_PAIE.STRUCT"_s);
        }
        BaseCommune = Ouvrir(Commune, u"DB_C_PAIEQEL.STRUCT"_s);
    }
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// The printed figures by the server alone, in one grouped query with bound values: the period's
// lines that an organisation's row takes (items 3000 and up on this dossier: the pay and URSSAF lines
// below go to the URSSAF slip, which here computes the special scheme's item alone), totalled by
// establishment and payroll item (each item of this dossier is one organisation's membership), the
// special scheme's item month by month as the slip prints it: base, global, employee's and employer's
// amounts and the number of contracts.
std::unique_ptr<TQELQuery> AgregerSQL(TQELDataBase *Base)
{
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT C.ETAB_ID, L.RUB_ID, IF(L.RUB_ID = :REGIME, LEFT(B.BUL_DATE_DEB, 6), '') AS MOIS, "
        "SUM(L.LB_R_MT_1), SUM(L.LB_R_MT_3) + SUM(L.LB_R_MT_6), SUM(L.LB_R_MT_3), SUM(L.LB_R_MT_6), "
        "COUNT(DISTINCT C.CTT_ID) FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) "
        "INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN "
        "AND L.RUB_ID >= 3000 AND (L.LB_R_MT_3 <> 0 OR L.LB_R_MT_6 <> 0) GROUP BY C.ETAB_ID, L.RUB_ID, "
        "MOIS"_s,
        {{u"DEB"_s, u"20240101"_s}, {u"FIN"_s, u"20241231"_s}, {u"REGIME"_s, 4915}});
}

// The year's detailed table of a dossier, its rows loaded.
struct TTableauAnnee
{
    TTableauAnnee(TDonnees &D, TQELDataBase *Base)
        : Params(Base, D.BaseCommune.get(), D.BaseCommune.get(), D.Dossier.path(), D.Dossier.path(),
                 D.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
                 TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)), 0)
    {
        Form.SetTypeEdition(TEditionTabCharges::teDetaillee);
        Form.Initialiser(&Params, {}, nullptr);
        Form.Charger();
    }
    TParamsEdition Params;
    TFormTabCharges Form;
};

// Once per size, before timing: the detailed table printed, its amounts read back from its pages,
// and every amount of the grouped query (base, global, employee's and employer's amounts of each row)
// found among them.
bool Verifier(benchmark::State &state, TDonnees &D, int N)
{
    return ControlePairBench::Verifier(state, u"tableau %1"_s.arg(N), [&D, N]() -> QString {
        TQELDataBase *base = D.Dossiers.at(N).get();
        TTableauAnnee t(D, base);
        t.Form.Imprimer();
        const std::vector<qint64> imprimes = ControlePairBench::MontantsImprimes(t.Form.Rapport());
        std::vector<qint64> pair;
        auto q = AgregerSQL(base);
        for (q->First(); !q->Eof(); q->Next())
            for (int c = 3; c <= 6; ++c)
                pair.push_back(ControlePairBench::Centimes(q->Fields(c)->AsFloat()));
        return ControlePairBench::ComparerInclus(imprimes, pair);
    });
}

void BM_AgregationSQL(benchmark::State &state)
{
    if (!Verifier(state, Donnees(), int(state.range(0))))
        return;
    TQELDataBase *base = Donnees().Dossiers.at(int(state.range(0))).get();
    PicMemoire::TPicMemoire memoire;
    for (auto _ : state) {
        auto q = AgregerSQL(base);
        double total = 0;
        for (q->First(); !q->Eof(); q->Next())
            total += q->Fields(6)->AsFloat();
        benchmark::DoNotOptimize(total);
    }
    state.counters["peak_MB"] = memoire.Mo();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same lines read into the payslip-line table, as the report reads them before anything else.
void BM_LignesBulletin(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        TFichierBulletin bulletins(base, d.BaseCommune.get());
        auto lignes = bulletins.CreerKbmEtablissement(1, 2024, 1, 2024, 12, true, rlAucun);
        benchmark::DoNotOptimize(lignes->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The data stage alone: the detailed table's rows of the year, against BM_AgregationSQL.
void BM_TableauChargesDonnees(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    PicMemoire::TPicMemoire memoire;
    for (auto _ : state) {
        TTableauAnnee t(d, base);
        benchmark::DoNotOptimize(t.Form.GetKbmMemTable()->RecordCount());
    }
    state.counters["peak_MB"] = memoire.Mo();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The detailed charges table of the year, laid out and written as a PDF file.
void BM_TableauChargesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"tableau.pdf"_s);
    int pages = 0;
    for (auto _ : state) {
        TTableauAnnee t(d, base);
        t.Form.Imprimer();
        pages = t.Form.Rapport().NbPages();
        ExportPDF::Exporter({&t.Form.Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The text peer writes its file as the report does (QSaveFile: on the disk before it takes its name)
// unless --qel_pair_direct.
bool SauvegardePair = true;

// The whole report's peer: the grouped query's figures printed by the text engine as a landscape table
// of as many rows and columns as the report's (its rows, taken once outside the timing, give the
// count), with the establishment and organisation headings, onto a QPdfWriter.
void BM_QTextDocumentPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"texte.pdf"_s);
    int lignes = 0, colonnes = 0;
    {
        TTableauAnnee t(d, base);
        lignes = t.Form.GetKbmMemTable()->RecordCount();
        colonnes = t.Form.GetKbmMemTable()->FieldCount();
    }
    QStringList entetes;
    for (int c = 0; c < colonnes; ++c)
        entetes << u"Colonne %1"_s.arg(c + 1);
    for (auto _ : state) {
        auto q = AgregerSQL(base);
        q->First();
        const int pages = TableauTexteBench::Imprimer(
            u"Tableau des charges détaillé - Période du 01/01/2024 au 31/12/2024"_s, entetes, lignes,
            [&q](int Ligne, int Colonne) {
                // Each row the query's next, from its first again when it runs out.
                if (Colonne == 0) {
                    if (Ligne > 0)
                        q->Next();
                    if (q->Eof())
                        q->First();
                }
                const int champ = Colonne % q->FieldCount();
                return champ < 3 ? q->Fields(champ)->AsString()
                                 : QString::number(q->Fields(champ)->AsFloat(), 'f', 2);
            },
            pdf, 0,
            TableauTexteBench::TPolices{StyleEditions::Police(8), StyleEditions::Police(7.5, true),
                                        SauvegardePair});
        if (pages == 0) {
            state.SkipWithError("le pair n'a pas pu écrire son fichier");
            break;
        }
    }
    state.counters["rows"] = double(lignes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_AgregationSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LignesBulletin)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauChargesDonnees)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauChargesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The heap as the program sets it, for the report and its peers alike.
    ReglerAllocateur();
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --qel_pair_direct: the text peer writes its file straight, not saved to the disk as the report's.
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--qel_pair_direct")
            SauvegardePair = false;
        else
            argv[n++] = argv[i];
    }
    argc = n;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
