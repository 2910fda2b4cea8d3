BADSECTOR: refused while the AST is not valid, even without words; after
CLEARAST its checks in order; a sector added once and then given again in
silence; a sector of the alternate area refused; the table shown sorted
and marked at EXIT.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



2


BADSECTOR
BADSECTOR 10 2 5
CLEARAST
FORMAT ALL
YES
BADSECTOR
BADSECTOR 1 2
BADSECTOR 40 0 0
BADSECTOR 0 17 0
BADSECTOR 0 4 0
BADSECTOR 0 0 17
BADSECTOR 0 0 257
BADSECTOR 10 2 5
BADSECTOR 10 2 5
BADSECTOR 0 0 5
BADSECTOR 3 1 16
DISPLAY
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 3 head 1: interleave 7, bad-block IDs: 16' show.txt && grep -qx '  cylinder 10 head 2: interleave 7, bad-block IDs: 5' show.txt
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Cmd: 
Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Formatting logical drive 1...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Bad sector at Cyl 10, Head 2, Sector 5: appended to AST

Cmd: 
Cmd: 
Bad sector at Cyl 0, Head 0, Sector 5: 
Cmd: 
Bad sector at Cyl 3, Head 1, Sector 16: appended to AST

Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		40
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	20
	Landing zone cylinder:		39
	Tracks reserved for alternate sectors:	1

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			1020
	Free bytes:			517632
    Logical drive 1
	Starting cylinder:		15
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	5 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			1683
	Free bytes:			854016

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	3	1	16
2	10	2	5

Cmd: Marking sectors found in AST
@stderr
\aAST not valid
\aAST not valid
\aToo few parameters
\aToo few parameters
\aBad cylinder address
\aBad head number
\aBad head number
\aBad sector number
\aBad sector number
\asystem sector, can't append to AST
@status 0
