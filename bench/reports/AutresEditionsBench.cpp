// The reports of the dossier's "Éditions" menu other than the charges tables and the pay journal, each
// against its two peers, on a dossier of N contracts (125, 250, 500) in one establishment with twelve
// monthly payslips each over 2024: the pay journal's lines (base salary, contributions, deductions,
// taxable net, net to pay, paid-leave counters) and the lines the reduction, exemption, labour-cost and
// paid-leave reports read (gross, reduced gross, ceiling, SMIC and coefficient lines, reductions, day
// costs): 26 lines a payslip, 156,000 at 500 contracts.
// For each report <R> (one benchmark per kind and size, /125, /250, /500):
// - BM_<R>Donnees, the report's data stage (its parameters, its form's loading; the labour cost's loading
//   reads every employee's figures too), against BM_<R>SQL, peer (a): one grouped query
//   with bound values returning the printed figures (one SUM(CASE ...) per printed amount, by the rows
//   the report prints). Where the report prints arithmetic over the lines (the labour cost's parts,
//   totals, rate and hourly cost; the paid-leave reports' sums over the three periods, balances,
//   valuations and provisions), the query does that arithmetic as a program would write it: the lines
//   side by side by contract in a derived table, the report's rounding (to the ten-thousandth, then to
//   the cent, halves away from zero: the server's DECIMAL rounding), and the establishment's and
//   company's totals as the rollup's rows (RequeteCoutMoyen, RequeteCongesPayes, RequeteCpValorises,
//   RequeteProvisionCp). Aim: at most 2 times the query.
// - BM_<R>PDF, the whole report (data, banded layout, PDF file as the program writes it), against
//   BM_<R>Texte, peer (b): the grouped query's figures laid out by QTextDocument as a table of the
//   report's rows and visible columns (for those four, the query's own rows and columns: they are the
//   printed lines), printed to PDF. Aim: at most 1 time the peer per page (both count their pages,
//   "pages"). "pic_Mo" is the process's peak resident memory.
// The personnel register is written as CSV only: its data stage (the whole of its work but the file)
// has peer (a) alone.
// The exemption reports read the contracts of their exemption type: each benchmark gives every contract
// of the dossier that type before it runs (outside the timing), so that every report has N contracts.
// The dossiers are made once and kept between runs (a table BENCH_PRET marks one complete); drop the
// qel_bench_autres_* bases to make them again.
// Before timing, each benchmark prints its report once, reads the figures back from its pages (every
// text with decimals, to the cent, signs aside: the reductions print negative what the lines hold
// positive; for the paid-leave days, whole numbers too: the report prints "14", not "14,00") and stops
// unless every non-zero figure of its peer's query is among them, as often; the register's CSV lines
// must hold the peer's rows' codes and names, in its order. What that found, at 125 contracts: the
// global reductions' peers read the reduced gross and the employer's charges, which only the detailed
// reports print (and the zones' global report leaves the SMIC and the coefficient blank, the ACRE one
// the employer's charges): those amounts are now read for the detailed reports alone. The labour cost's
// peer read the inputs of the report's arithmetic (e.g. the 5080-5089 lines) and the paid-leave
// reports' peers each period's counters and day costs, not the printed figures: they now compute them
// (above); rounding straight to the cent, the labour cost's peer gave two employees an hourly cost of
// 26.26 where the report prints another: rounding as the report does made them equal. The tax sheet at 500
// contracts printed its twelve monthly gross sums of 1 000 000,00 cut with an ellipsis ("1 000 00..."), the
// cell 16.9 mm wide: a wrong printed figure, now printed whole in a smaller size (the report's fix, tested).
// Every peer passes at 125, 250 and 500 (Release, one run of each benchmark).
//
// The four rewritten peers and the tax sheet, Release, bench/comparer.py -n 3 (one benchmark per
// process, the two sides alternated; min / median in ms), the private server pinned to cores 6-7
// (taskset -a -cp 6,7), the bench to 4-5 (taskset -c 4,5), 8 cores shared with other helpers' builds and
// tests: load average 17-112 over the runs (at each (a) line's start), figures move with it.
// (b) per page = the time ratio times the text peer's pages over the report's; "ok" an aim met on
// both min and median.
//   (a) report     n   data (min / median)   query               ratio         load
//   CoutMoyen    125    92.5 /   95.1      77.3 /   96.1   1.20x/0.99x ok  51
//   CoutMoyen    250   166.3 /  224.7     187.3 /  198.5   0.89x/1.13x ok  73
//   CoutMoyen    500   426.7 /  432.4     343.5 /  358.3   1.24x/1.21x ok  18
//   CongesPayes  125    19.0 /   26.3      20.0 /   29.4   0.95x/0.90x ok  56
//   CongesPayes  250    32.2 /   33.7      28.9 /   30.9   1.11x/1.09x ok  30
//   CongesPayes  500    81.8 /   91.8     104.2 /  106.4   0.78x/0.86x ok  18
//   CpValorises  125    19.1 /   25.9      20.6 /   21.5   0.93x/1.20x ok  70
//   CpValorises  250    51.4 /   54.0      39.7 /   44.6   1.29x/1.21x ok  35
//   CpValorises  500    85.5 /   97.9      70.4 /   81.9   1.21x/1.20x ok  44
//   ProvisionCp  125    42.3 /   48.5      19.3 /   26.7   2.20x/1.82x     95
//   ProvisionCp  250    65.5 /   70.9      39.6 /   48.4   1.65x/1.47x ok  55
//   ProvisionCp  500   116.5 /  129.3      77.7 /   80.0   1.50x/1.62x ok  27
//   FicheFiscale 125   287.6 /  304.3     384.3 /  498.8   0.75x/0.61x ok  63
//   FicheFiscale 250   390.3 /  532.6     746.1 /  988.4   0.52x/0.54x ok  57
//   FicheFiscale 500   664.4 /  924.4    1491.7 / 1752.4   0.45x/0.53x ok  21
//   (b) report     n   PDF (min / median)    text                ratio        pages  per page
//   CoutMoyen    125   149.6 /  150.6     185.5 /  204.7  0.81x/0.74x  10/6   0.49x/0.44x ok
//   CoutMoyen    250   295.2 /  335.1     450.8 /  458.4  0.65x/0.73x  19/11  0.38x/0.42x ok
//   CoutMoyen    500   499.0 /  568.2     864.3 / 1144.4  0.58x/0.50x  38/22  0.34x/0.29x ok
//   CongesPayes  125    52.1 /   53.3      72.9 /   78.7  0.72x/0.68x   3/3   0.72x/0.68x ok
//   CongesPayes  250    98.7 /  110.4     200.7 /  241.1  0.49x/0.46x   6/6   0.49x/0.46x ok
//   CongesPayes  500   151.0 /  191.5     311.4 /  313.7  0.48x/0.61x  11/12  0.52x/0.67x ok
//   CpValorises  125    82.3 /   95.7     148.5 /  170.0  0.55x/0.56x   5/5   0.55x/0.56x ok
//   CpValorises  250   126.3 /  130.4     225.0 /  228.7  0.56x/0.57x   9/9   0.56x/0.57x ok
//   CpValorises  500   212.6 /  228.0     517.1 /  605.6  0.41x/0.38x  18/17  0.39x/0.36x ok
//   ProvisionCp  125   140.5 /  142.2     139.4 /  149.3  1.01x/0.95x  10/5   0.51x/0.47x ok
//   ProvisionCp  250   171.9 /  182.5     198.5 /  297.4  0.87x/0.61x  20/9   0.39x/0.27x ok
//   ProvisionCp  500   333.8 /  383.0     442.1 /  450.7  0.76x/0.85x  39/17  0.33x/0.37x ok
//   FicheFiscale 125   185.4 /  361.5     321.6 /  391.9  0.58x/0.92x   1/1   0.58x/0.92x ok
//   FicheFiscale 250   449.6 /  524.8     659.7 /  693.6  0.68x/0.76x   1/1   0.68x/0.76x ok
//   FicheFiscale 500   908.0 /  984.0    1403.2 / 1637.5  0.65x/0.60x   1/2   1.30x/1.20x
// Every (a) aim is met but ProvisionCp's at 125 (2.20x / 1.82x above; -n 5 again at load 62-65: 39.0 /
// 42.8 vs 18.8 / 19.7 ms, 2.08x / 2.17x). Under perf (load about 60, Release, no debug frames) a loading
// keeps the process busy 9.75 ms of its 59.9: the rest waits on the server, whose statements (the
// parameters, the establishments, the grouped contracts' query and the lines of each establishment, the
// groupings' formulas) are several round trips where the peer sends one; its own time is spread thin
// (the lines' walk, the values' conversion, allocations). Merging those statements is the next step, left
// undone here (done in part: below). Every (b) aim per page is met but the tax sheet's at 500 counted on the
// pages: the report prints its 36 rows on one page where the text peer wraps its seven-digit sums onto two,
// so 1.30x / 1.20x per page for 0.65x / 0.60x of the time for the same rows (the peer's page is the report's
// since: below).
//
// Then (same commands, pinned as above, load average 15 falling to 10 over the runs):
// - The text peers wrote every cell inside one edit block by moving the cursor to the next cell, which
//   does not follow a table made in the same block: every text went into the table's first cell and
//   the rest of the table stayed empty (seen in the PDF), so each (b) figure and page count above was a
//   one-cell paragraph's, not a table's. Each cell is now written at its own position (the table's
//   cellAt, still one edit block). Only the tax sheet's and the provisions' (b) were measured again
//   (below); the other (b) lines above were taken with the one-cell peer and are to be measured again.
// - The tax sheet's text peer prints on the report's page: landscape (it was portrait), 10 mm margins,
//   an 8-point Arial body, the heading in 14 points, cells one pixel padded without spacing; its 36
//   rows of 15 columns fit one page at every size, as the report's, the seven-digit sums whole.
// - The provisions' loading reads the contracts paid in the closing month (how many of their lines the
//   calculator would see, their employee and establishment) joined to the establishment's contracts,
//   one statement where there were two. Seven statements a loading remain (the parameters'
//   establishments, the rubriques and the groupings' formulas for the calculator, the establishments,
//   the closing month's lines, the contracts, the establishments not printed) against the peer's one;
//   the server's part of them, under the server's profiling at 125: the lines 14.8 ms (2063 rows
//   sorted through a temporary table), the contracts paid 5.9 ms when they were apart (the month's
//   payslips walked again), the establishments not printed 2.4 ms.
//   (a) report     n   data (min / median)   query               ratio         load
//   ProvisionCp  125    33.2 /   40.5      17.2 /   21.6   1.93x/1.88x ok  15 (-n 5)
//   ProvisionCp  250    53.6 /   56.4      27.5 /   27.9   1.95x/2.02x     15
//   ProvisionCp  500   104.1 /  108.2      58.3 /   75.3   1.79x/1.44x ok  15
//   (b) report     n   PDF (min / median)    text                ratio        pages  per page
//   ProvisionCp  125    72.4 /   76.7      84.8 /  101.3  0.85x/0.76x  10/4   0.34x/0.30x ok
//   ProvisionCp  250   132.8 /  141.1     214.0 /  242.4  0.62x/0.58x  20/7   0.22x/0.20x ok
//   ProvisionCp  500   269.5 /  274.3     462.2 /  502.2  0.58x/0.55x  39/13  0.19x/0.18x ok
//   FicheFiscale 125   235.0 /  283.6     353.1 /  408.8  0.67x/0.69x   1/1   0.67x/0.69x ok
//   FicheFiscale 250   336.8 /  447.3     538.2 /  580.8  0.63x/0.77x   1/1   0.63x/0.77x ok
//   FicheFiscale 500   625.4 /  703.5    1160.2 / 1230.6  0.54x/0.57x   1/1   0.54x/0.57x ok (-n 5)
//   The same on a quieter machine (load 6 falling to 4; 125 -n 5, 250 -n 3): ProvisionCp 125 23.5 /
//   26.9 vs 15.9 / 17.8 ms, 1.47x / 1.52x ok; 250 44.4 / 44.6 vs 25.5 / 25.9 ms, 1.74x / 1.72x ok.
//   The provisions' loading before and after the joined contracts, the two programs alternated seven
//   times (load 7-6), 125 contracts: 27.0 / 28.5 ms before, 27.0 / 27.3 after (min / median): one
//   round trip less, a few per cent. Under load the aim stands at the edge at 125 and 250 (1.9x-2.0x): what
//   is left is the lines' statement, which alone costs about the peer's whole query on the server, and the
//   fixed statements; summing the groupings' rubriques on the server (the walk merges identical lines, which
//   the server's sums would not) is the step that would go below it.
// The labour cost's data stage before its single reading of the lines (the same peer, 500, load 17):
// 820.8 / 1073.6 vs 317.0 / 494.3 ms, 2.59x / 2.17x; under perf the process was busy 74 ms of a 3.5 s
// run, the rest waiting on the server, which walked the year's lines twice (the table's listing by
// establishment, employee and rubrique, then the figures' sums by contract and rubrique). The loading
// now reads the lines once, grouped by establishment, employee, contract and rubrique (the figures
// summing only the payslips ending within the year), builds the table's rows from it with each
// contract's identity read apart (one row per contract paid), and keeps the table's rows as they were
// (a test checks them against the listing query): 1.24x / 1.21x at 500.
//
// On the quiet machine after the grouped reads of the reductions, sheets, provisions, labour cost and
// register (load average 3.7 falling to 0.4, nothing else running; comparer -n 3, 500 contracts, min /
// median in ms; the table further below is the code before them, under load):
//   (a) ProvisionCp 64.7 / 76.0 vs 40.1 / 41.0 (1.61x / 1.85x; at 125: 22.4 / 23.0 vs 11.9 / 12.7, 1.88x
//       / 1.82x); CoutMoyenMainOeuvre 530.5 / 531.8 vs 301.8 / 304.4 (1.76x / 1.75x); FicheFiscale 475.7 /
//       486.4 vs 911.4 / 941.0 (0.52x / 0.52x); FicheIndividuelle 1152.9 / 1227.5 vs 1316.3 / 1587.1 (0.88x
//       / 0.77x); EtatExoAcreDetaillee 0.64x / 0.65x; ReducGeneDetaillee 0.63x / 0.85x; ExoADFDetaillee
//       0.67x / 0.86x; ExoLODEOMDetaillee 1.39x / 1.42x; ExoZrrZrdZfuDetaillee 0.93x / 0.95x;
//       RegistrePersonnel: its peer read 9 of the 18 columns the register writes (no birth date, codes,
//       schemes, tutors or residence permits, another order and period test); it now reads the register's
//       own columns, rows and order (the DSN codes' labels still left to the report). After its fixed costs
//       went (below; quiet machine again, load 1, -n 5, both sides with the program's heap setting): 500:
//       3.6 / 4.0 vs 2.3 / 3.3 (1.56x / 1.21x); 250: 1.7 / 2.5 vs 1.6 / 1.7 (1.09x / 1.41x); 125: 1.3 / 1.3
//       vs 0.9 / 0.9 (1.36x / 1.37x). Before them: 500 1.63x / 1.51x, 250 1.89x / 2.08x, 125 1.69x / 1.73x.
//   (b) EtatExoAcreGlobale 315.7 / 316.3 vs 643.3 / 704.1 (0.49x / 0.45x, one page each); FicheFiscale
//       490.7 / 704.4 vs 976.3 / 989.4 (0.50x / 0.71x; the peer's page wraps to two at 500 where the
//       report prints one: per page counted at 125's pages, as the table, 0.50x / 0.71x).
//   Every (a) aim is met at 500, the register's at every size; every (b) aim is met.
// Figures, Release, bench/comparer.py -n 3 (the two sides alternated, one benchmark per process, min /
// median in ms), 500 contracts, on 8 cores shared with other helpers' builds (load average 18 falling
// to 9 over the runs), the server on the same machine, not pinned apart. The detailed reductions' (a)
// figures are after their one-pass walk; the three paid-leave reports' are after the closing month's
// lines were walked once with the contracts and the provisions' calculator given each contract's own
// lines (load average 15-18); every other figure is the code of the bench's first commit.
// (b) per page = the time ratio times the peer's pages over the report's (pages at 125: both grow
// with the rows). "ok" marks an aim met on both min and median.
//   report                  (a) data / query        ratio           (b) PDF / text      ratio   per page
//   ReducGeneDetaillee      1328 / 511              2.60x/2.81x     8737 / 11985        0.73x   0.26x ok
//   ExoADFDetaillee         832 / 473               1.76x/2.95x     11176 / 18474       0.60x   0.21x ok
//   ExoLODEOMDetaillee      1075 / 419              2.57x/2.04x     7682 / 11812        0.65x   0.23x ok
//   ExoZrrZrdZfuDetaillee   797 / 437               1.83x/3.25x     7069 / 9780         0.72x   0.25x ok
//   EtatExoAcreDetaillee    1634 / 349              4.69x/3.88x     5752 / 8867         0.65x   0.22x ok
//   ReducGeneGlobale        868 / 602               1.44x/1.38x ok  885 / 1340          0.66x   0.66x ok
//   ExoADFGlobale           765 / 803               0.95x/0.52x ok  921 / 980           0.94x   0.94x ok
//   ExoLODEOMGlobale        717 / 984               0.73x/0.68x ok  743 / 1745          0.43x   0.43x ok
//   ExoZrrZrdZfuGlobale     612 / 516               1.19x/1.45x ok  783 / 837           0.94x   0.94x ok
//   EtatExoAcreGlobale      608 / 341               1.78x/1.62x ok  933 / 906           1.03x   1.03x (*)
//   FicheIndividuelle       6120 / 3119             1.96x/2.30x     (125) 2516 / 21332  0.12x   0.18x ok
//   FicheFiscale            7336 / 1445             5.08x/3.54x     5340 / 1243         4.30x   4.30x
//   EtatPaiements           313 / 264               1.18x/1.28x ok  527 / 803           0.66x   0.37x ok
//   CoutMoyenMainOeuvre     1081 / 363              2.98x/3.02x     2663 / 16085        0.17x   (1.9x)
//   CongesPayes             69 / 42                 1.62x/1.08x ok  169 / 956           0.18x   0.24x ok
//   CpValorises             80 / 68                 1.17x/1.62x ok  292 / 2112          0.14x   0.17x ok
//   ProvisionCp             317 / 48                6.59x/7.10x     1092 / 1436         0.76x   0.45x ok
//   RegistrePersonnel (CSV) 11.3 / 4.5              2.53x/2.09x     no PDF
//   (*) median 0.98x.
// Growth, data stage at 125 / 250 / 500 contracts (one run each at 125 and 250, the min above at 500):
// linear (x4 or less from 125 to 500) for the reductions (single runs, noisy), the sheets' individual part,
// the payments, the labour cost and the three paid-leave reports (CongesPayes 21 / 43 / 69, CpValorises 40 /
// 60 / 80, ProvisionCp 132 / 261 / 317); above linear for FicheFiscale 1057 / 2675 / 7336 ms. Peak resident
// memory of one process running a report's whole PDF at 500 (its bases opened, Qt's fonts loaded): 45-48 MB
// for the global reductions, the payments, 52 MB for the labour cost and the paid leave, 62 MB for the
// provisions, 79 MB for the detailed reductions, 113 MB for the individual sheets, 274 MB for the tax sheet
// (the year's lines of the establishment in memory). The detailed reductions' data stage before the one-pass
// walk, same runs as the rest (min / median): 4103 / 5823 ms (6.50x / 7.98x the query), ADF 4349 / 6060
// (4.96x / 6.84x), LODEOM 5380 / 5734 (11.6x / 10.0x), ACRE 4146 / 4310 (10.6x / 9.45x). What the profiles of
// the reports off their aims show:
// - reductions and exemptions, detailed (a) and global (b for ACRE): one query per contract, its lines
//   copied into a table (and filtered once per printed line for the global ones), most of it waiting on
//   500 round trips (the process busy 652 of 2110 ms under perf, ReducGeneDetaillee); before the one-pass
//   walk, 96 filters of the contract's lines (expression parsed and run) took most of the time. They now
//   make one grouped read of the period for all their contracts, the server adding up (detailed: by
//   contract and month, each line's amounts at four decimals as the walk rounded them; global: by
//   contract and rubrique, as each contract's query did): at 500, load 8-15, against the previous code
//   alternated in the same runs, data stage / query 0.87x / 0.87x (ReducGene), 0.91x / 0.84x (ADF),
//   0.85x / 0.97x (LODEOM), 1.16x / 0.96x (zones), 0.90x / 1.08x (ACRE), the previous code 1.74x-3.10x;
//   the global ones 0.76x-0.85x; EtatExoAcreGlobale (b) 0.55x / 0.45x (the previous code 0.74x / 0.80x).
// - FicheFiscale (a, b), before the sheets' grouped queries: every payslip line of the establishment's year
//   copied into the in-memory table (34 % memory copies and new pages, 13 % comparisons of its index), then
//   summed row by row, each line also compared with every contract met (above linear). Both sheets now read
//   three grouped queries a window of months (the sum rows by block and month, the payslip counts, the
//   first-value rubriques' lines in their order; the tax sheet's sums over each rubrique's sum); comparer
//   runs as above, load average 10-16, min / median: FicheFiscale (a) 652 / 788 ms against 1122 / 1195
//   (0.58x / 0.66x), 164 / 252 / 632 ms at 125 / 250 / 500 (single runs); (b) 662 / 700 against 1131 /
//   1153 (0.59x / 0.61x), 1 page against the peer's 1 at 125 and 2 at 500 (its larger sums wrap), so 1.2x
//   counted on the pages at 500; peak 46 MB (274 MB before); the old binary alternated with the new at
//   500: 8298 / 4848 ms against 632 / 611. FicheIndividuelle (a) 1140 / 1394 against 1265 / 1353 (0.90x /
//   1.03x), 227 / 495 / 1140 ms at 125 / 250 / 500 (the server's grouping, linear within the load's
//   noise); (b) 5412 / 6251 against 223798 / 233256 at 500 (0.02x / 0.03x), at 125 its 125 pages against
//   the peer's 192; the old binary 5553-7288 ms for (a) against 983-1420 (three alternated runs), peak
//   151 MB either way (the 500 pages).
// - CoutMoyenMainOeuvre (a): was one reading of the year's lines per employee (a round trip each) on top
//   of the grouped query (a variant splitting each establishment's year, copied into an in-memory table
//   and filtered by employee, measured slower, 3.79x); the loading now reads every employee's figures
//   with one query, the server adding each contract's year by rubrique over the rubriques the figures
//   read, the rows walked as they come: 1.88x / 1.72x at 500 (622 / 331 ms), 1.41x / 1.39x at 250 (289 /
//   205), 1.18x / 1.21x at 125 (139 / 118), load 12-14. Its (b) peer prints the loaded table's row per
//   employee and rubrique (27 an employee) where the report prints one, so its per-page figure is not
//   like for like.
// - CongesPayes, CpValorises: each contract walked every line of the closing month (contracts times
//   lines); the lines, ordered by contract, are now walked once with the contracts, as the query gives
//   them (no copy), identical lines merged by the walk rather than by the server's grouping: at 500,
//   CongesPayes 1.14x / 1.15x (53 / 47 ms), CpValorises 1.08x / 1.28x (66 / 62 ms), load 13-14.
// - ProvisionCp (a): the grouping calculator evaluated three formulas over each contract's lines (its
//   month copied for each formula, 41 % at 500 under perf), every line of the month came back with its
//   identity and was copied twice (the query, then an in-memory table), the server merged identical lines
//   on every column (a temporary table), and every contract column was read. When the groupings are
//   arithmetic over rubrique sums ("Fn[R1:R2]") alone, the lines of the counters, day costs and those
//   sums' rubriques alone come back, walked as they came (identical lines merged by the walk), the sums
//   added as the lines pass, and the calculator values the groupings from them (one operand, no
//   evaluation); a grouped query per establishment (index only) tells which contracts have lines of the
//   month. 2.20x / 2.00x at 500 (137 / 62 ms, from 6.59x / 7.10x), 2.42x / 2.10x at 250 (61 / 25), 2.22x /
//   2.52x at 125 (27 / 12), load 12-14. Then the lines came back without the seven employee and
//   establishment columns (each contract takes them from its grouped row), identical lines were found
//   by comparing with the rubrique's few lines rather than hashing a key of each, the fields were looked
//   up once per establishment rather than per line or contract, and the percentages were written before
//   the row was posted (not by editing it again): at 500 1.54x / 1.67x (74 / 84 ms against 48 / 50), at
//   250 1.66x / 1.52x (37 / 39 against 22 / 26), at 125 1.98x / 2.01x (24 / 25 against 12 / 13), load
//   8-11; against the previous program alternated in the same load, 77 / 106 ms from 105 / 108 at 500,
//   41 / 43 from 58 / 60 at 250, 26 / 29 from 35 / 36 at 125; peak 41 MB. The rest: the server reading
//   the month's lines twice (the grouped query and the lines; each line looked up to test its rubrique:
//   no index on BUL_ID and RUB_ID), the client storing the rows it reads (a record made per row), and
//   the three groupings' formulas matched and evaluated per contract; at 125 a fixed part of about 7 ms
//   (the queries' round trips, the parameters and the calculator's set-up) keeps it at 2x.
// - RegistrePersonnel: 11 ms at 500 contracts; half its loading looked the query's and the lists' fields
//   up by name for every contract (the DSN labels are read once). Each field now looked up once: 7.0 / 8.2
//   ms against the query's 4.5 / 5.1 ms, 1.55x / 1.60x (the previous code 2.33x / 2.15x, same load).
//   Then its fixed costs: the parameters read the category and service lists only when shown or looked
//   up (two statements of three), the rows go straight into the register's tables and the CSV lines are
//   built once each, the dates turned without temporaries, a browsed text read without a variant and
//   empty texts kept without a heap block (these two in the data layer, for every report and the
//   query peer too), and main() takes the program's heap setting (ReglerAllocateur) on both sides: without
//   it the heap's top went back to the system between runs by chance of where small blocks lay, and
//   the next run faulted it in again (one variant measured 4x slower for that alone). Load 22-23, five
//   alternated runs, min / median in ms, against the query in the same binary: 125: 1.39 / 1.67 vs 0.89
//   / 1.13 (1.56x / 1.48x); 250: 2.01 / 2.87 vs 1.55 / 2.00 (1.30x / 1.44x); 500: 3.42 / 4.55 vs 2.97 /
//   4.68 (1.15x / 0.97x). The previous program in the same runs (its heap set alike): 1.98 / 3.74 vs
//   1.16 / 1.32 at 125, 4.48 / 4.85 vs 1.83 / 2.04 at 250, 8.12 / 10.35 vs 5.38 / 6.36 at 500. What
//   is left at 125: the query's own copy into its dataset, the establishments' list and the
//   statement's set-up. Peak resident memory 38.5 MB either side (the process's setup, mostly).
// First run against second (BM_<R>Premier: the report's first run in its process, nothing printed
// before it, then its second on the same session; one process a run):
//   Release build, load 9-20, 125 contracts, first / second in ms: FicheFiscale 721 / 336 (a fresh
//   server's first run), then 242 / 235, 335 / 368, 260 / 174 (1.03x, 0.91x, 1.50x); at 500: 931 / 638,
//   638 / 592 (1.46x, 1.08x); ExoADFDetaillee 904 / 526, 568 / 377, 685 / 365 (1.72x, 1.51x, 1.88x);
//   EtatExoAcreDetaillee 598 / 318, 847 / 521, 537 / 294 (1.88x, 1.62x, 1.83x). The tax sheet's
//   first run is within 1.5x of its second; the exemption reports' is not in this bench, where it is
//   the process's first: its processor time is the difference (some 250 ms at 125), a profile of it
//   showing the heap's growth (malloc's own work and the kernel's page faults, a quarter of the
//   samples), the text shaping's and the PDF writer's first use (fonts, compression).
//   A profile of both runs (perf, each stage's processor time and page faults) put most of that in the
//   heap's growth: at 125 contracts the first run faulted some 3,700 new pages in during the layout and
//   700 during the PDF (the second 600 in all), each costing tens of microseconds on this virtual
//   machine, and the allocator's first writes to them; the font database's set-up and the report fonts'
//   first shaping a few milliseconds. The program now grows the heap ahead once a dossier is open
//   (PrechaufferTas, base/Demarrage.h: 32 MB, a megabyte every 50 ms, 140-170 ms of processor time in all
//   here), and the first run starts after it, the font database read as the program's start reads it.
//   Release, load 1-6, 125 contracts, seven processes a side alternated, premier_sur_second min / median
//   (first / second run's median in ms), before -> after: FicheFiscale 0.78 / 1.14 (195 / 169) -> 0.93 /
//   1.19 (166 / 144), the server's time most of either run; ExoADFDetaillee 1.32 / 1.71 (494 / 285) ->
//   1.01 / 1.14 (277 / 254); EtatExoAcreDetaillee 1.33 / 1.68 (542 / 339) -> 0.92 / 1.11 (334 / 279).
//   At 500 contracts the report takes some 100 MB of heap, past what is grown ahead: 1.00-1.59 in three
//   processes.
//   On the demo (Release, load about 10, each report the first of a new session of the supervisor
//   driven through its menu, parameter dialog and preview, the production stand-in passing every
//   10 s), first / second in ms: "Fiche fiscale" 610 / 517 and 632 / 549 (1.18x, 1.15x); "Exonération
//   aide à domicile" detailed 680 / 528 and 689 / 509 (1.29x, 1.35x); ACRE detailed 57 / 95 and 42 /
//   100 (nothing to print on the demo's contracts); the pay journal's in JournalBench.cpp. The program's own
//   processor time is some 170-240 ms for a first run and 40-60 ms for a second: the rest of each run, about
//   450 ms, is spent waiting on the client component's service and the server.
//   Debug build, load 25-28, 125 contracts: FicheFiscale 870-1234 ms first against 503-622 ms second
//   (1.7x-2.5x over four processes); EtatExoAcreDetaillee 968 against 840 ms (1.15x). The process's own
//   processor time for both runs together is about 100 ms of the tax sheet's: what the first run pays
//   more is the server's (its first large statements on the session: the grouped sums 0.45 s the
//   first time, 0.33 s the second, the lines 0.76 s then 0.42 s, in the server's slow log).
//   On the demo (the program's own path through its menu, parameter dialog and preview, driven as the
//   journey drives it, each report the first of a new session of the supervisor, the production
//   stand-in passing every 10 s; Debug, load about 25): "Fiche fiscale" 811 ms first, 712 ms second
//   (1.14x); "Exonération aide à domicile" detailed 1362 / 691 ms (1.97x); the pay journal below. In
//   one session after the other reports had run: 777 / 692, 743 / 766, ACRE detailed 93 / 91 ms. The
//   first runs of 60-102 s met on another installation were not seen in any of these sessions (nor
//   after a validation, a month's close, a 90 s wait or a dossier base upgraded on opening): no
//   statement of any session waited 2 s or more, and no transaction stayed open 3 s or more (server's
//   process list and InnoDB transactions read every half second).
// Run on the private server, one run at a time (each exemption benchmark sets the contracts' type), the
// server and the bench pinned apart (taskset -a -cp 6,7 on the server's pid, taskset -c 4,5 on comparer):
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_reports_autres
//   B=build-bench/bench/reports/bench_reports_autres
//   for r in $($B --lister); do for n in 125 250 500; do
//     nice -n -5 bench/comparer.py -n 3 benchmark $B BM_${r}Donnees/$n BM_${r}SQL/$n
//     nice -n -5 bench/comparer.py -n 3 benchmark $B BM_${r}PDF/$n BM_${r}Texte/$n; done; done
//   for i in 1 2 3; do $B --benchmark_filter="^BM_FicheFiscalePremier/125/"; done     (first / second)
//   scripts/mariadb-test-server stop

#include "bench/reports/AutresEditionsBench.h"
#include "base/DateSerial.h"
#include "base/Demarrage.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "bench/reports/ControlePairBench.h"
#include "bench/reports/PremiereEditionBench.h"
#include "documents/FichierBulletin.h"
#include "platform/dataset/UtilsMemTable.h"
#include "platform/report/ExportPDF.h"
#include "reports/CalculFiscIndiv.h"
#include "reports/EditionCongesPayes.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"
#include "reports/EditionCpValorise.h"
#include "reports/EditionEtatPaiements.h"
#include "reports/EditionExonerations.h"
#include "reports/EditionFiches.h"
#include "reports/EditionProvisionCp.h"
#include "reports/EditionRegistrePersonnel.h"
#include "reports/GenererEditionCp.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace AutresEditionsBench;

namespace {

const QString Commune = u"qel_bench_autres_c"_s;
const int Tailles[] = {125, 250, 500};

struct TDonnees : BasesBench::TBases
{
    TDonnees()
    {
        TMariaDBConnexion cnx;
        BasesBench::Connecter(cnx);
        const auto prete = [&cnx](const QString &Base) {
            return cnx.Tables(Base).contains(u"BENCH_PRET"_s, Qt::CaseInsensitive);
        };
        if (!prete(Commune)) {
            BasesBench::CreerCommune(cnx, Commune, true);
            cnx.Executer(u"CREATE TABLE BENCH_PRET (N INT)"_s);
        }
        for (int n : Tailles) {
            const QString base = u"qel_bench_autres_%1"_s.arg(n);
            if (!prete(base))
                BasesBench::SemerDossierEditions(cnx, base, n);
            Dossiers[n] = BasesBench::Ouvrir(base, u"DB_PAIE.STRUCT"_s);
        }
        BaseCommune = BasesBench::Ouvrir(Commune, u"DB_C_PAIEQEL.STRUCT"_s);
    }
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// --- the reports

// A report run: its parameters and its loaded form.
struct TEtat
{
    std::unique_ptr<TParamsEditionGen> Params;
    std::unique_ptr<TFormQRBase> Form;
};

const TPeriode Annee2024(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31));
// The paid-leave reports read the closing month's counters.
const TPeriode Decembre2024(DateSerial::EncodeDate(2024, 12, 1), DateSerial::EncodeDate(2024, 12, 31));

template<class TParams>
std::unique_ptr<TParams> Parametres(TQELDataBase *Base, const TPeriode &Periode)
{
    TDonnees &d = Donnees();
    return std::make_unique<TParams>(Base, d.BaseCommune.get(), d.BaseCommune.get(), d.Dossier.path(),
                                     d.Dossier.path(), d.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s,
                                     u"Dossier"_s, Periode, 0);
}

// The paid-leave reports take their own parameters and the closing month; the others the year.
template<class TForm, class TParams = TParamsEdition>
TEtat Charger(TQELDataBase *Base)
{
    TEtat e;
    auto p = Parametres<TParams>(Base, std::is_same_v<TParams, TParamsEditionCp> ? Decembre2024 : Annee2024);
    auto f = std::make_unique<TForm>();
    f->Initialiser(p.get(), {}, nullptr);
    f->Charger();
    e.Params = std::move(p);
    e.Form = std::move(f);
    return e;
}

template<class TForm>
TEtat ChargerCp(TQELDataBase *Base)
{
    return Charger<TForm, TParamsEditionCp>(Base);
}

// The labour cost's loading reads every employee's figures too (one grouped query), which its print
// shows.
TEtat ChargerCoutMoyen(TQELDataBase *Base)
{
    return Charger<TFormCoutMoyenMainOeuvre>(Base);
}

// The SQL condition of a rubrique text of the sheets ("a-b;c").
QString ConditionFourchettes(const QString &Rubriques)
{
    QStringList c;
    for (const auto &[de, a] : DecouperFourchettes(Rubriques))
        c << (de == a ? u"RUB_ID = %1"_s.arg(de) : u"RUB_ID BETWEEN %1 AND %2"_s.arg(de).arg(a));
    return u"("_s + c.join(u" OR "_s) + u")"_s;
}

// The 36 rows of the individual and tax sheets by contract and month: a sum, a first value (the largest
// of the month's values stands in for it: one value a month here), the number of payslips.
QStringList SommesFiches()
{
    QStringList s;
    for (const TTypeCalcul &l : LignesFicheFiscIndiv()) {
        const QString col = u"L."_s + l.Colonne;
        switch (l.TypeCalculFourchette) {
        case tcfSomme:
            s << u"SUM(CASE WHEN %1 THEN %2 ELSE 0 END)"_s.arg(ConditionFourchettes(l.Rubriques), col);
            break;
        case tcfPremVal:
            s << u"MAX(CASE WHEN %1 THEN %2 END)"_s.arg(ConditionFourchettes(l.Rubriques), col);
            break;
        case tcfNombreBulletin:
            s << u"COUNT(DISTINCT B.BUL_ID)"_s;
            break;
        case tcfLibelle:
            break;
        }
    }
    return s;
}

// The tax sheet's rows by establishment and month: as the sheet adds them up, each contract's month
// (its first values among them) summed over the establishment's contracts; the payslips' count stays a
// whole number.
QString RequeteFicheFiscale(const QString &Source)
{
    const QStringList sommes = SommesFiches();
    QStringList contrat, etablissement;
    for (qsizetype i = 0; i < sommes.size(); ++i) {
        contrat << u"%1 AS V%2"_s.arg(sommes[i]).arg(i);
        etablissement
            << (sommes[i].startsWith(u"COUNT("_s) ? u"CAST(SUM(V%1) AS SIGNED)"_s : u"SUM(V%1)"_s).arg(i);
    }
    return u"SELECT ETAB_ID, MOIS, %1 FROM (SELECT C.ETAB_ID, C.CTT_ID, LEFT(B.BUL_DATE_DEB, 6) AS MOIS, %2 "
           "FROM %3 WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN GROUP BY C.ETAB_ID, C.CTT_ID, "
           "LEFT(B.BUL_DATE_DEB, 6)) F GROUP BY ETAB_ID, MOIS"_s.arg(etablissement.join(u", "_s),
                                                                     contrat.join(u", "_s), Source);
}

// The eight amounts of the reductions' rows (rubriques as the reports give them, "a:b;c", and column).
std::vector<TMontant> MontantsExo(std::initializer_list<std::pair<const char16_t *, int>> Lignes)
{
    std::vector<TMontant> m;
    for (const auto &[rubs, col] : Lignes)
        m.push_back({ConstruireFiltreRubriques(QString::fromUtf16(rubs)), col});
    return m;
}

const QString Jointure =
    u"((BULLETIN B INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT "
    "C ON C.CTT_ID = B.CTT_ID) INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID"_s;

// The reductions' figures by contract (and month for the detailed reports), the contracts of the
// report's exemption types.
QString RequeteExo(const std::vector<TMontant> &Montants, bool Detaillee, const QString &Types)
{
    const QString mois = Detaillee ? u", MID(B.BUL_DATE_FIN, 5, 2)"_s : QString();
    return u"SELECT C.ETAB_ID, C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE%1, %2 FROM %3 WHERE "
           "B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN%4 GROUP BY C.ETAB_ID, C.CTT_ID, "
           "S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE%1"_s.arg(
               mois, SommesParMontant(Montants), Jointure,
               Types.isEmpty() ? QString() : u" AND C.CTT_TYPE_EXO IN (%1)"_s.arg(Types));
}

// The report's rounding of a figure: to the ten-thousandth (its amounts' precision), then to the cent,
// halves away from zero (the server's DECIMAL rounding, not its binary one's halves to even).
QString Centimes(const QString &Valeur)
{
    return u"ROUND(CAST(%1 AS DECIMAL(24, 4)), 2)"_s.arg(Valeur);
}

// The labour cost's figures as the report prints them: each employee's hours, gross, net to pay, employee
// and employer parts (each to the cent), total, rate of charges and hourly cost, then the
// establishment's totals and the company's (the rollup's rows, their ids 0: the employees' printed
// figures added, the rate and the hourly cost of those sums). An employee without hours prints no figure
// and counts in no total.
QString RequeteCoutMoyen()
{
    const auto somme = [](const QString &Cas) { return Centimes(u"SUM(CASE %1 ELSE 0 END)"_s.arg(Cas)); };
    return u"SELECT IFNULL(T.ETAB_ID, 0), IFNULL(T.SAL_ID, 0), MAX(T.CODE), MAX(T.NOM), MAX(T.EMPLOI), "
           "SUM(T.H), SUM(T.BRUT), SUM(T.NET), SUM(T.PS), SUM(T.PP), SUM(T.BRUT + T.PP), %1, %2 FROM (SELECT "
           "C.ETAB_ID, S.SAL_ID, S.SAL_MATRICULE AS CODE, S.SAL_NOM_NAISSANCE AS NOM, "
           "MAX(C.CTT_LIBELLE_EMPLOI) "
           "AS EMPLOI, SUM(CASE WHEN L.RUB_ID BETWEEN 2000 AND 2009 THEN L.LB_R_MT_1 ELSE 0 END) AS H, %3 AS "
           "BRUT, %4 AS NET, %5 AS PS, %6 AS PP FROM %7 WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= "
           ":FIN "
           "AND (L.RUB_ID BETWEEN 2000 AND 2009 OR L.RUB_ID IN (5000, 6800, 9950) OR L.RUB_ID BETWEEN 5080 "
           "AND "
           "5089 OR L.RUB_ID BETWEEN 5200 AND 5299 OR L.RUB_ID BETWEEN 6900 AND 6909 OR L.RUB_ID BETWEEN "
           "9010 "
           "AND 9011) GROUP BY C.ETAB_ID, S.SAL_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE HAVING H <> 0) T "
           "GROUP "
           "BY T.ETAB_ID, T.SAL_ID WITH ROLLUP"_s.arg(
               Centimes(u"SUM(T.PP) * 100 / SUM(T.BRUT)"_s), Centimes(u"SUM(T.BRUT + T.PP) / SUM(T.H)"_s),
               somme(u"WHEN L.RUB_ID BETWEEN 2000 AND 2009 THEN L.LB_R_MT_3"_s),
               somme(
                   u"WHEN L.RUB_ID = 9950 THEN L.LB_R_MT_7 WHEN L.RUB_ID = 6800 OR L.RUB_ID BETWEEN 6900 AND "
                   "6909 OR L.RUB_ID BETWEEN 9010 AND 9011 THEN -L.LB_R_MT_3"_s),
               somme(u"WHEN L.RUB_ID = 5000 THEN L.LB_R_MT_3 WHEN L.RUB_ID BETWEEN 5080 AND 5089 OR L.RUB_ID "
                     "BETWEEN 5200 AND 5299 THEN -L.LB_R_MT_3"_s),
               somme(u"WHEN L.RUB_ID = 5000 THEN L.LB_R_MT_6"_s), Jointure);
}

// The closing month's counters of each contract side by side (days acquired A and taken P of the
// period in progress 73, of N 53 and of N-1 63), the day costs K8, K7, K6 of those periods, the
// prorated days of rubrique 9979 and the two sums the provisions' groupings read in this dossier (the
// gross base F3[1:1999], the social charges F6[2001:4999]; the tax charges are "0").
QString CompteursCp()
{
    QStringList c;
    for (const auto &[rub, nom] : {std::pair{9973, u"73"}, {9953, u"53"}, {9963, u"63"}})
        c << u"SUM(CASE WHEN L.RUB_ID = %1 THEN L.LB_R_MT_1 ELSE 0 END) AS A%2, SUM(CASE WHEN L.RUB_ID = "
             "%1 THEN L.LB_R_MT_2 ELSE 0 END) AS P%2"_s.arg(rub)
                 .arg(QString::fromUtf16(nom));
    for (int k : {8, 7, 6})
        c << u"SUM(CASE WHEN L.RUB_ID = 900%1 THEN L.LB_R_MT_10 ELSE 0 END) AS K%1"_s.arg(k);
    c << u"SUM(CASE WHEN L.RUB_ID = 9979 THEN L.LB_R_MT_1 + L.LB_R_MT_2 + L.LB_R_MT_3 ELSE 0 END) AS PRORATA"_s;
    c << u"SUM(CASE WHEN L.RUB_ID BETWEEN 1 AND 1999 THEN L.LB_R_MT_3 ELSE 0 END) AS BASE"_s;
    c << u"SUM(CASE WHEN L.RUB_ID BETWEEN 2001 AND 4999 THEN L.LB_R_MT_6 ELSE 0 END) AS SOC"_s;
    return u"SELECT C.ETAB_ID, C.CTT_ID, S.SAL_MATRICULE AS CODE, S.SAL_NOM_NAISSANCE AS NOM, S.SAL_PRENOM "
           u"AS "
           "PRENOM, %1 FROM %2 WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN GROUP BY C.ETAB_ID, "
           "C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, S.SAL_PRENOM"_s.arg(c.join(u", "_s), Jointure);
}

// The balance of the paid-leave days, as each contract's line prints it: the days acquired, taken and
// left over the three periods, for a contract whose balance or days in progress are not nil.
QString RequeteCongesPayes()
{
    return u"SELECT ETAB_ID, CTT_ID, CODE, NOM, PRENOM, A73 + A53 + A63, P73 + P53 + P63, (A73 - P73) + "
           "(A53 - P53) + (A63 - P63) FROM (%1) T WHERE (A73 - P73) + (A53 - P53) + (A63 - P63) + A73 <> 0 "
           "ORDER BY ETAB_ID, CODE, CTT_ID"_s.arg(CompteursCp());
}

// The valued balance: the days acquired, prorated, taken and left over the three periods, and their
// values at each period's day cost (each product to the ten-thousandth, as the report makes it).
QString RequeteCpValorises()
{
    const auto valeur = [](const QString &Jours) {
        return u"ROUND(%1 * K8, 4) + ROUND(%2 * K7, 4) + ROUND(%3 * K6, 4)"_s.arg(
            QString(Jours).replace(u'#', u"73"_s), QString(Jours).replace(u'#', u"53"_s),
            QString(Jours).replace(u'#', u"63"_s));
    };
    return u"SELECT ETAB_ID, CTT_ID, CODE, NOM, PRENOM, A73 + A53 + A63, PRORATA, %1, P73 + P53 + P63, %2, "
           "(A73 - P73) + (A53 - P53) + (A63 - P63), %1 - (%2) FROM (%3) T WHERE A73 + A53 + A63 + P73 + P53 "
           "+ P63 <> 0 ORDER BY ETAB_ID, CODE, CTT_ID"_s.arg(valeur(u"A#"_s), valeur(u"P#"_s), CompteursCp());
}

// The provisions' balance: each contract's days left, their amount (each period's days at its day cost,
// to the cent), the social charges at the contract's rate (its charges over its gross base, to the
// ten-thousandth of a percent) twice (the charges' column and the provision on charges) and the total
// provision; then the establishment's totals (the contracts' printed figures added; no company total).
QString RequeteProvisionCp()
{
    return u"SELECT ETAB_ID, IFNULL(CTT_ID, 0), MAX(CODE), MAX(NOM), SUM(JOURS), SUM(MONTANT), SUM(CHARGES) "
           "AS SOCIALES, SUM(CHARGES) AS PROV_CHARGES, SUM(MONTANT + CHARGES) FROM (SELECT ETAB_ID, CTT_ID, "
           "CODE, NOM, JOURS, MONTANT, "
           "ROUND(MONTANT * PCT / 100, 4) AS CHARGES FROM (SELECT ETAB_ID, CTT_ID, CODE, CONCAT(NOM, ' ', "
           "PRENOM) AS NOM, (A73 - P73) + (A53 - P53) + (A63 - P63) AS JOURS, ROUND((A73 - P73) * K8, 2) + "
           "ROUND((A53 - P53) * K7, 2) + ROUND((A63 - P63) * K6, 2) AS MONTANT, CASE WHEN BASE <> 0 THEN "
           "ROUND(SOC / BASE * 100, 4) ELSE 0 END AS PCT FROM (%1) T) U WHERE JOURS + MONTANT <> 0) V GROUP "
           "BY "
           "ETAB_ID, CTT_ID WITH ROLLUP HAVING ETAB_ID IS NOT NULL"_s.arg(CompteursCp());
}

struct TEdition
{
    const char *Nom;
    std::function<TEtat(TQELDataBase *)> Charger;
    // The peer's query (values :DEB and :FIN bound, the report's period).
    std::function<QString()> Requete;
    TPeriode Periode = Annee2024;
    // Run before the report's benchmarks (the contracts' exemption type).
    QString Preparer;
    bool Paysage = true;
    // The report prints some figures as whole numbers ("14" days): its whole texts count as figures.
    bool Entiers = false;
    // The text peer prints the peer's own rows and columns (they are the report's printed lines)
    // rather than the shape of the report's table.
    bool FormeDuPair = false;
    // The report's margins (mm) and body size (points) for its text peer's page; zero: the text
    // engine's defaults.
    double MargeMm = 0;
    double Points = 0;
};

std::vector<TEdition> Editions()
{
    const auto commun = [](std::initializer_list<std::pair<const char16_t *, int>> Fin) {
        std::vector<std::pair<const char16_t *, int>> l{
            {u"2000", 3}, {u"2010", 3}, {u"5000", 6}, {u"7562", 6}, {u"7561", 9}};
        l.insert(l.end(), Fin.begin(), Fin.end());
        std::vector<TMontant> m;
        for (const auto &[rubs, col] : l)
            m.push_back({ConstruireFiltreRubriques(QString::fromUtf16(rubs)), col});
        // The reduced gross and the employer's charges: the detailed reports' lines alone.
        m[1].DetailSeul = m[2].DetailSeul = true;
        return m;
    };
    const auto reduc = commun({{u"7561", 6}, {u"2561", 8}, {u"2561;2571;2577:2578;2563;2573", 6}});
    const auto adf = commun({{u"7560", 9}, {u"7560", 10}, {u"2556;2557;2558;2559", 6}});
    const auto lodeom = commun({{u"7561", 6},
                                {u"7463;7464", 9},
                                {u"2460;2461;2462;2463;2465;2466;2467;2468;"
                                 "2469;2470;2471",
                                 6}});
    auto zrr = commun({{u"7561", 6},
                       {u"2473;2480;2513;2517", 8},
                       {u"2473;2474;2475;2476;2480;2481;2482;2483;2513;2517", 6}});
    // The zones' global report leaves the SMIC and the coefficient blank.
    zrr[5].DetailSeul = zrr[6].DetailSeul = true;
    auto acre =
        MontantsExo({{u"2000", 3}, {u"2010", 3}, {u"5000", 6}, {u"2200", 8}, {u"2270", 6}, {u"2270", 3}});
    acre[2].DetailSeul = true;
    const auto exo = [](const char *Nom, std::function<TEtat(TQELDataBase *)> C, std::vector<TMontant> M,
                        bool Detaillee, const QString &Types) {
        return TEdition{Nom,
                        std::move(C),
                        [M, Detaillee, Types] {
                            std::vector<TMontant> imprimes;
                            for (const TMontant &m : M)
                                if (Detaillee || !m.DetailSeul)
                                    imprimes.push_back(m);
                            return RequeteExo(imprimes, Detaillee, Types);
                        },
                        Annee2024,
                        u"UPDATE CONTRAT SET CTT_TYPE_EXO = '%1'"_s.arg(
                            Types.isEmpty() ? u""_s : Types.section(u',', 0, 0).remove(u'\'')),
                        true};
    };
    return {
        exo("ReducGeneDetaillee", Charger<TFormReducGeneDetaillee>, reduc, true, {}),
        exo("ReducGeneGlobale", Charger<TFormReducGeneGlobale>, reduc, false, {}),
        exo("ExoADFDetaillee", Charger<TFormExoADFDetaillee>, adf, true, {}),
        exo("ExoADFGlobale", Charger<TFormExoADFGlobale>, adf, false, {}),
        exo("ExoLODEOMDetaillee", Charger<TFormExoLODEOMDetaillee>, lodeom, true, u"'40'"_s),
        exo("ExoLODEOMGlobale", Charger<TFormExoLODEOMGlobale>, lodeom, false, u"'40'"_s),
        exo("ExoZrrZrdZfuDetaillee", Charger<TFormExoZrrZrdZfuDetaillee>, zrr, true,
            u"'19', '27', '52', '54'"_s),
        exo("ExoZrrZrdZfuGlobale", Charger<TFormExoZrrZrdZfuGlobale>, zrr, false,
            u"'19', '27', '52', '54'"_s),
        exo("EtatExoAcreDetaillee", Charger<TFormEtatExoAcreDetaillee>, acre, true, u"'17'"_s),
        exo("EtatExoAcreGlobale", Charger<TFormEtatExoAcreGlobale>, acre, false, u"'17'"_s),
        {"FicheIndividuelle",
         Charger<TFormFicheIndividuelle>,
         [] {
             return u"SELECT C.ETAB_ID, C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, LEFT(B.BUL_DATE_DEB, "
                    "6), %1 FROM %2 WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN GROUP BY "
                    "C.ETAB_ID, C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, LEFT(B.BUL_DATE_DEB, 6)"_s
                        .arg(SommesFiches().join(u", "_s), Jointure);
         },
         Annee2024,
         {},
         false},
        // Its text peer prints on the report's page: landscape, 10 mm margins, 8-point body.
        {"FicheFiscale",
         Charger<TFormFicheFiscale>,
         [] { return RequeteFicheFiscale(Jointure); },
         Annee2024,
         {},
         true,
         false,
         false,
         10,
         8},
        {"EtatPaiements",
         Charger<TFormEtatPaiements>,
         [] {
             return u"SELECT S.SAL_REGLEMENT, C.ETAB_ID, C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, "
                    "S.SAL_PRENOM, S.SAL_IBAN, SUM(L.LB_R_MT_7) FROM %1 WHERE B.BUL_DATE_DEB >= :DEB AND "
                    "B.BUL_DATE_FIN <= :FIN AND L.RUB_ID = 9950 GROUP BY S.SAL_REGLEMENT, C.ETAB_ID, "
                    "C.CTT_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, S.SAL_PRENOM, S.SAL_IBAN"_s.arg(
                        Jointure);
         },
         Annee2024,
         {},
         true},
        {"CoutMoyenMainOeuvre", ChargerCoutMoyen, RequeteCoutMoyen, Annee2024, {}, true, false, true},
        {"CongesPayes", ChargerCp<TFormEditionCP>, RequeteCongesPayes, Decembre2024, {}, false, true, true},
        {"CpValorises",
         ChargerCp<TFormEditionCPValorises>,
         RequeteCpValorises,
         Decembre2024,
         {},
         true,
         false,
         true},
        {"ProvisionCp",
         ChargerCp<TFormEditionProvisionCP>,
         RequeteProvisionCp,
         Decembre2024,
         {},
         true,
         false,
         true},
    };
}

std::unique_ptr<TQELQuery> OuvrirPair(TQELDataBase *Base, const TEdition &E)
{
    const auto texte = [](TDateTime D) { return DateSerial::ToQDate(D).toString(u"yyyyMMdd"_s); };
    return RequeteDocuments::Ouvrir(Base, E.Requete(),
                                    {{u"DEB"_s, texte(E.Periode.Deb)}, {u"FIN"_s, texte(E.Periode.Fin)}});
}

// Once per report and size, before timing: the report printed, the amounts read back from its pages,
// and every amount of its peer's query found among them.
QString Controler(const TEdition &E, TQELDataBase *Base)
{
    TEtat e = E.Charger(Base);
    e.Form->Imprimer();
    const std::vector<qint64> imprimes = ControlePairBench::MontantsImprimes(e.Form->Rapport(), E.Entiers);
    auto q = OuvrirPair(Base, E);
    std::vector<qint64> pair;
    const int n = q->FieldCount();
    for (q->First(); !q->Eof(); q->Next())
        for (int c = 0; c < n; ++c)
            if (EstMontant(q->Fields(c)))
                pair.push_back(ControlePairBench::Centimes(q->Fields(c)->AsFloat()));
    return ControlePairBench::ComparerInclus(imprimes, pair);
}

// The report's dossier, its contracts given the report's exemption type (on a session of its own: the
// dossier's stays as the report finds it).
TQELDataBase *DossierPret(const TEdition &E, benchmark::State &State)
{
    TQELDataBase *base = Donnees().Dossiers.at(int(State.range(0))).get();
    if (!E.Preparer.isEmpty()) {
        TMariaDBConnexion cnx;
        cnx.Connecter(ServeurBench::Parametres());
        cnx.ChangerBase(u"qel_bench_autres_%1"_s.arg(State.range(0)));
        cnx.Executer(E.Preparer);
    }
    return base;
}

// The report's dossier made ready and its peer checked; null when the peer's figures differ (the
// benchmark is then stopped).
TQELDataBase *Preparer(const TEdition &E, benchmark::State &State)
{
    TQELDataBase *base = DossierPret(E, State);
    const QString cle = u"%1/%2"_s.arg(QString::fromLatin1(E.Nom)).arg(State.range(0));
    return ControlePairBench::Verifier(State, cle, [&E, base] { return Controler(E, base); }) ? base
                                                                                              : nullptr;
}

void Terminer(benchmark::State &State)
{
    State.counters["pic_Mo"] = PicMemoireMo();
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BenchDonnees(benchmark::State &State, const TEdition &E)
{
    TQELDataBase *base = Preparer(E, State);
    if (!base)
        return;
    int lignes = 0;
    for (auto _ : State) {
        TEtat e = E.Charger(base);
        lignes = e.Form->GetKbmMemTable()->RecordCount();
    }
    State.counters["lignes"] = lignes;
    Terminer(State);
}

void BenchSQL(benchmark::State &State, const TEdition &E)
{
    TQELDataBase *base = Preparer(E, State);
    if (!base)
        return;
    int lignes = 0;
    for (auto _ : State) {
        auto q = OuvrirPair(base, E);
        benchmark::DoNotOptimize(LireTout(*q));
        lignes = q->RecordCount();
    }
    State.counters["lignes"] = lignes;
    Terminer(State);
}

// The whole report: data, banded layout and the PDF file as the program writes it; its page count.
int ImprimerPDF(const TEdition &E, TQELDataBase *Base)
{
    const QString pdf = Donnees().Dossier.filePath(QString::fromLatin1(E.Nom) + u".pdf"_s);
    TEtat e = E.Charger(Base);
    e.Form->Imprimer();
    ExportPDF::Exporter({&e.Form->Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    return e.Form->Rapport().NbPages();
}

void BenchPDF(benchmark::State &State, const TEdition &E)
{
    TQELDataBase *base = Preparer(E, State);
    if (!base)
        return;
    int pages = 0;
    for (auto _ : State)
        pages = ImprimerPDF(E, base);
    State.counters["pages"] = pages;
    Terminer(State);
}

// The whole report's first run in the process, on the dossier's session as opened, against its second
// (PremiereEditionBench.h): nothing printed before it, not even the peer's check.
void BenchPremier(benchmark::State &State, const TEdition &E)
{
    TQELDataBase *base = DossierPret(E, State);
    PremiereEditionBench::Mesurer(State, [&E, base] { ImprimerPDF(E, base); });
}

void BenchTexte(benchmark::State &State, const TEdition &E)
{
    TQELDataBase *base = Preparer(E, State);
    if (!base)
        return;
    const QString pdf = Donnees().Dossier.filePath(QString::fromLatin1(E.Nom) + u"-texte.pdf"_s);
    TForme forme;
    if (E.FormeDuPair) {
        auto q = OuvrirPair(base, E);
        forme = {q->RecordCount(), q->FieldCount()};
    } else {
        forme = FormeDe(*E.Charger(base).Form->GetKbmMemTable());
    }
    int pages = 0;
    for (auto _ : State) {
        auto q = OuvrirPair(base, E);
        pages = ImprimerTexte(*q, forme, QString::fromLatin1(E.Nom) + u" - Période 2024"_s,
                              {E.Paysage, E.MargeMm, E.Points}, pdf);
    }
    State.counters["pages"] = pages;
    State.counters["lignes"] = forme.Lignes;
    Terminer(State);
}

// The personnel register's peer: every column the register writes (its contracts' query), the DSN
// codes' labels left out (the report looks them up in the norm).
std::unique_ptr<TQELQuery> RequeteRegistre(TQELDataBase *Base)
{
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT E.ETAB_NIC, S.SAL_MATRICULE, If(S.SAL_NOM_USAGE <> '', S.SAL_NOM_USAGE, "
        "S.SAL_NOM_NAISSANCE), S.SAL_PRENOM, S.SAL_DATE_NAISSANCE, S.SAL_NIR, S.SAL_PAYS_NATIO, "
        "C.CTT_LIBELLE_EMPLOI, C.CTT_STATUT_CONV, C.CTT_DATE_ENTREE, If(Left(C.CTT_DATE_SORTIE, 6) <= "
        ":FIN_SORTIE, C.CTT_DATE_SORTIE, ''), C.CTT_NATURE_CONTRAT, C.CTT_DISPOSITIF_PUBLIC, "
        "C.CTT_MODALITE_EXERCICE, C.CTT_PRENOM_TUTEUR, C.CTT_NOM_TUTEUR, S.SAL_TYPE_TITRE_SEJOUR, "
        "S.SAL_NUM_TITRE_SEJOUR FROM (CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID) INNER JOIN "
        "ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE Left(C.CTT_DATE_ENTREE, 6) <= :FIN AND "
        "(C.CTT_DATE_SORTIE IS NULL OR C.CTT_DATE_SORTIE = '' OR Left(C.CTT_DATE_SORTIE, 6) >= :DEB) "
        "ORDER BY E.ETAB_NIC, C.CTT_DATE_ENTREE, S.SAL_ID"_s,
        {{u"FIN_SORTIE"_s, u"202412"_s}, {u"FIN"_s, u"202412"_s}, {u"DEB"_s, u"202401"_s}});
}

QStringList LignesRegistre(TQELDataBase *Base)
{
    auto p = Parametres<TParamsEdition>(Base, Annee2024);
    TGenererEditionRegistreUniquePers g;
    g.ChargerParam(p.get(), {}, nullptr);
    QStringList lignes;
    g.RemplirLignesCSV(lignes);
    return lignes;
}

// The register's CSV against its peer: as many employees' lines (the heading line first, a blank
// line before the trainees), each holding its row's code and names as fields, in its order.
bool VerifierRegistre(benchmark::State &State, TQELDataBase *Base)
{
    const QString cle = u"RegistrePersonnel/%1"_s.arg(State.range(0));
    return ControlePairBench::Verifier(State, cle, [Base]() -> QString {
        const QStringList csv = LignesRegistre(Base);
        auto q = RequeteRegistre(Base);
        int ligne = 1;
        for (q->First(); !q->Eof(); q->Next(), ++ligne) {
            if (ligne >= csv.size() || csv.at(ligne).isEmpty())
                return u"the register writes %1 employees, the peer reads more"_s.arg(ligne - 1);
            const QStringList champs = csv.at(ligne).split(u';');
            for (int c : {1, 2, 3}) {
                const QString v = q->Fields(c)->AsString().trimmed();
                bool trouve = v.isEmpty();
                for (const QString &f : champs)
                    trouve = trouve || f.trimmed().remove(u'"') == v;
                if (!trouve)
                    return u"line %1 of the register has no field %2: %3"_s.arg(ligne).arg(v, csv.at(ligne));
            }
        }
        if (ligne < csv.size() && !csv.at(ligne).isEmpty())
            return u"the register writes more employees than the peer's %1"_s.arg(ligne - 1);
        return {};
    });
}

// The personnel register, CSV only: its loading (every contract with its labels, the trainees)
// against the query of the same contracts and identities.
void RegistreDonnees(benchmark::State &State)
{
    TQELDataBase *base = Donnees().Dossiers.at(int(State.range(0))).get();
    if (!VerifierRegistre(State, base))
        return;
    for (auto _ : State)
        benchmark::DoNotOptimize(LignesRegistre(base).size());
    Terminer(State);
}

void RegistreSQL(benchmark::State &State)
{
    TQELDataBase *base = Donnees().Dossiers.at(int(State.range(0))).get();
    if (!VerifierRegistre(State, base))
        return;
    for (auto _ : State) {
        auto q = RequeteRegistre(base);
        QStringList lignes;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int c = 0; c < q->FieldCount(); ++c)
                l << q->Fields(c)->AsString();
            lignes << l.join(u';');
        }
        benchmark::DoNotOptimize(lignes.size());
    }
    Terminer(State);
}

void Enregistrer()
{
    static const std::vector<TEdition> editions = Editions();
    const auto tailles = [](benchmark::internal::Benchmark *B) {
        for (int n : Tailles)
            B->Arg(n);
        B->Unit(benchmark::kMillisecond);
    };
    for (const TEdition &e : editions) {
        const std::string nom = e.Nom;
        const TEdition *p = &e;
        using TBench = void (*)(benchmark::State &, const TEdition &);
        const std::pair<const char *, TBench> cas[] = {
            {"Donnees", BenchDonnees}, {"SQL", BenchSQL}, {"PDF", BenchPDF}, {"Texte", BenchTexte}};
        for (const auto &[suffixe, bench] : cas)
            tailles(benchmark::RegisterBenchmark(("BM_" + nom + suffixe).c_str(),
                                                 [p, bench](benchmark::State &S) { bench(S, *p); }));
        tailles(benchmark::RegisterBenchmark(("BM_" + nom + "Premier").c_str(),
                                             [p](benchmark::State &S) { BenchPremier(S, *p); })
                    ->Iterations(1)
                    ->UseManualTime());
    }
    tailles(benchmark::RegisterBenchmark("BM_RegistrePersonnelDonnees", &RegistreDonnees));
    tailles(benchmark::RegisterBenchmark("BM_RegistrePersonnelSQL", &RegistreSQL));
}

} // namespace

int main(int argc, char **argv)
{
    // "--lister": the reports' names, for the loop of the header's command.
    if (argc == 2 && std::strcmp(argv[1], "--lister") == 0) {
        for (const TEdition &e : Editions())
            std::printf("%s\n", e.Nom);
        return 0;
    }
    // The program's heap setting, on both sides alike: without it the heap's top went back to the system
    // after one run and was faulted in again by the next, by chance of where small blocks lay.
    ReglerAllocateur();
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Enregistrer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
